#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; non-zero on any failure.
# The Python module is built in the tree and tested there, then installed the way users
# install it (pip into a venv on Debian's own Python) and tested again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_PYTHON=ON \
  -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

venv="$(mktemp -d)"
trap 'rm -rf "$venv"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$venv"
(cd "$root" && "$venv/bin/python" -m pip install --no-build-isolation --no-index -q ./python)
(cd "$root/python/tests" && TESSMARK_SOURCE_DIR="$root" "$venv/bin/python" -m unittest -q test_module)
