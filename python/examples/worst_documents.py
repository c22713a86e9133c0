"""Scores a parser's predicted trees against gold ones and prints the worst documents.

    python3 worst_documents.py GOLD_DIR PREDICTED_DIR

Files are paired by their name up to the first '.', so gold .rs4 pairs with predicted .rs3.
"""
import os
import sys

import tessmark

gold_dir, predicted_dir = sys.argv[1], sys.argv[2]
predicted = {name.split(".")[0]: os.path.join(predicted_dir, name)
             for name in os.listdir(predicted_dir)}
pairs = [(os.path.join(gold_dir, name), predicted[name.split(".")[0]])
         for name in sorted(os.listdir(gold_dir)) if name.split(".")[0] in predicted]

gold_docs = [tessmark.read(g) for g, _ in pairs]
scores = tessmark.evaluate(gold_docs, [p for _, p in pairs])
print(scores.summary, end="")
print(f"RST-Parseval full F1: {scores.rst_parseval.F:.2f}")

print("The five worst documents (RST-Parseval, full):")
for doc in sorted(scores.documents, key=lambda d: d.f1())[:5]:
    print(f"  {doc.f1():6.2f}  {doc.name}")
