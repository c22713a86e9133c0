"""Builds the tessmark module with the repository's own CMake files (-DBUILD_PYTHON=ON), so
that its sources are listed in one place. Offline: pip install --no-build-isolation ./python"""

import os
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        package_dir = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        os.makedirs(build_dir, exist_ok=True)
        subprocess.check_call([
            "cmake", "-S", ROOT, "-B", build_dir,
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_PYTHON=ON", "-DBUILD_GUI=OFF", "-DBUILD_TESTING=OFF", "-DBUILD_BENCH=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-DTESSMARK_PYTHON_PACKAGE_DIR={package_dir}",
        ])
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.check_call(["cmake", "--build", build_dir, "--target", "_tessmark",
                               "-j", jobs])


setup(
    name="tessmark",
    version="1.0",
    description="Tessmark's RST readers, writers and tree scores from Python",
    packages=["tessmark"],
    ext_modules=[Extension("tessmark._tessmark", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    zip_safe=False,
)
