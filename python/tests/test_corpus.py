"""Every corpus file read once into Python: each per-file output of to_string is byte for byte
the file that the command line writes for it, and the scores of GUM version 9 against the
current release are those of --evaluate. Skipped where the corpora or the program are absent."""

import os
import shutil
import subprocess
import tempfile
import unittest

import tessmark

CORPUS = os.environ.get("TESSMARK_CORPUS_DIR", "")
PROGRAM = os.environ.get("TESSMARK_BIN", "")

# Folder and the source its files are read with.
FOLDERS = [("misc-rs3", "rs3"), ("gum-rs3", "rs3"), ("pcc-rs3", "rs3"), ("gum-rs4", "rs3"),
           ("dis", "dis")]


def available(folder):
    return bool(PROGRAM) and os.path.isfile(PROGRAM) and os.path.isdir(os.path.join(CORPUS,
                                                                                    folder))


def contents(path):
    with open(path, "rb") as f:
        return f.read()


class CorpusTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tessmark-corpus-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def check_folder(self, folder, source):
        outputs = tessmark.per_file_outputs()
        work = os.path.join(self.dir, folder)
        os.mkdir(work)
        run = os.path.join(self.dir, "run-" + folder)
        os.mkdir(run)
        names = sorted(os.listdir(os.path.join(CORPUS, folder)))
        mismatches = []
        for name in names:
            path = shutil.copy(os.path.join(CORPUS, folder, name), os.path.join(work, name))
            # One file a run, so that a file that ends its run keeps none of the others from
            # their outputs.
            subprocess.run([PROGRAM, "--source", source, "--quiet", "-C", run, "-j", "1"]
                           + ["--" + o for o in outputs] + [path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            written = {f[len(name):] for f in os.listdir(work) if f.startswith(name) and f != name}
            try:
                doc = tessmark.read(path, source=source)
            except tessmark.ReadError:
                if written:
                    mismatches.append(f"{name}: unreadable here, but the command line wrote "
                                      + ", ".join(sorted(written)))
                continue
            made = {}
            for fmt in outputs:
                try:
                    got = doc.to_string(fmt)
                except tessmark.WriteError:
                    continue
                made.update(got if isinstance(got, dict) else {outputs[fmt]: got})
            if set(made) != written:
                mismatches.append(f"{name}: files {sorted(made)} here, {sorted(written)} by the "
                                  "command line")
            for suffix, content in made.items():
                if suffix in written and content != contents(path + suffix):
                    mismatches.append(f"{name}{suffix} differs")
            for suffix in written:
                os.remove(path + suffix)
            os.remove(path)
        self.assertEqual(mismatches, [])
        return len(names)

    def test_to_string_equals_the_command_line(self):
        checked = 0
        for folder, source in FOLDERS:
            if not available(folder):
                continue
            with self.subTest(folder=folder):
                checked += self.check_folder(folder, source)
        if checked == 0:
            self.skipTest("no corpus or no tessmark program")

    def test_scores_equal_evaluate(self):
        if not (available("gum-rs3") and available("gum-rs4")):
            self.skipTest("no corpus or no tessmark program")
        current = os.path.join(CORPUS, "gum-rs4")
        older = os.path.join(CORPUS, "gum-rs3")
        stems = {n.split(".")[0]: n for n in os.listdir(older)}
        gold = [os.path.join(current, n) for n in sorted(os.listdir(current))
                if n.split(".")[0] in stems]
        predictions = os.path.join(self.dir, "predictions")
        os.mkdir(predictions)
        predicted = []
        for path in gold:
            name = os.path.basename(path)
            link = os.path.join(predictions, name)
            os.symlink(os.path.join(older, stems[name.split(".")[0]]), link)
            predicted.append(link)
        tables = {name: os.path.join(self.dir, name + ".tsv")
                  for name in ("per-document", "per-relation", "confusion")}
        command = subprocess.run([PROGRAM, "--source", "rs3", "--evaluate", predictions]
                                 + [a for name, path in tables.items() for a in ("--" + name, path)]
                                 + gold, capture_output=True, check=False)
        scores = tessmark.evaluate([tessmark.read(p) for p in gold], predicted)
        self.assertEqual(scores.summary.encode(), command.stdout)
        self.assertEqual(scores.per_document, contents(tables["per-document"]))
        self.assertEqual(scores.per_relation, contents(tables["per-relation"]))
        self.assertEqual(scores.confusion, contents(tables["confusion"]))
        self.assertEqual(len(scores.documents) + len(scores.left_out), len(gold))
        self.assertGreater(scores.rst_parseval.gold_items, 10000)


if __name__ == "__main__":
    unittest.main()
