#!/usr/bin/env python3
"""Writes a .dis tree of one nucleus and N satellites, the shape whose relation records grow
fastest: the binary tree is a chain, and every record repeats the text of everything below it.

    bench/generate_flat_dis.py OUT.dis [SATELLITES] [BYTES_PER_SEGMENT]

Defaults: 800 satellites of about 460 bytes each (0.37 MB).
"""
import sys

path = sys.argv[1]
satellites = int(sys.argv[2]) if len(sys.argv) > 2 else 800
size = int(sys.argv[3]) if len(sys.argv) > 3 else 460
relations = ["elaboration", "background", "evaluation", "circumstance", "concession"]
words = ("the committee reviewed a proposal about the harbour and the old railway bridge "
         "after a long debate in front of a crowded hall on Tuesday morning ").split()


def text(k):
    out = []
    n = k
    while len(" ".join(out)) < size:
        out.append(words[n % len(words)])
        n = n * 7 + 3
    return f"Segment {k}: " + " ".join(out)[: size - 12] + "."


leaves = satellites + 1
nucleus = 1
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write(f"( Root (span 1 {leaves})\n")
    for k in range(1, leaves + 1):
        if k == nucleus:
            f.write(f"  ( Nucleus (leaf {k}) (rel2par span) (text _!{text(k)}_!) )\n")
        else:
            rel = relations[k % len(relations)]
            f.write(f"  ( Satellite (leaf {k}) (rel2par {rel}) (text _!{text(k)}_!) )\n")
    f.write(")\n")
