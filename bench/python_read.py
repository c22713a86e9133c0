"""Processor time of reading all of gum-rs4 into Python documents (segments, the tree as read
and the binary tree), against `tessmark --tree-statistics -j 1` over the same files and a
plain xml.dom.minidom read of them. Not a test: run by hand.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_read.py [TESSMARK] [FOLDER]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom

import tessmark

here = os.path.dirname(os.path.abspath(__file__))
program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "converter",
                                                              "cli", "tessmark")
folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "shared",
                                                             "corpus", "gum-rs4")
files = sorted(os.path.join(folder, n) for n in os.listdir(folder))


def processor_time():
    return time.process_time()


def children_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def best_of(runs, measure):
    return min(measure() for _ in range(runs))


def command_line():
    with tempfile.TemporaryDirectory() as run:
        before = children_time()
        subprocess.run([program, "--source", "rs3", "--tree-statistics", "-j", "1", "--quiet",
                        "-C", run] + files, check=True, stdout=subprocess.DEVNULL)
        return children_time() - before


def python_documents():
    before = processor_time()
    for path in files:
        doc = tessmark.read(path)
        doc.segments
        doc.tree
        doc.binary_tree()
    return processor_time() - before


def minidom():
    before = processor_time()
    for path in files:
        xml.dom.minidom.parse(path)
    return processor_time() - before


cli = best_of(3, command_line)
py = best_of(3, python_documents)
dom = best_of(3, minidom)
print(f"{len(files)} files")
print(f"tessmark --tree-statistics -j 1  {cli:7.2f} s")
print(f"tessmark.read into documents    {py:7.2f} s  ({py / cli:.2f} times the command line)")
print(f"xml.dom.minidom.parse           {dom:7.2f} s  ({dom / cli:.2f} times the command line)")
