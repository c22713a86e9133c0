"""The tessmark module: reading, its documents and trees, outputs against the golden files,
writing with carried-over annotations, errors, scores and conversions."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import tessmark

SOURCE = os.environ.get("TESSMARK_SOURCE_DIR",
                        os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
GOLDEN = os.path.join(SOURCE, "tests", "golden")
T01 = os.path.join(GOLDEN, "rs3_all", "t01.rs3")


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tessmark-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def put(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())
        return path

    def copy(self, path):
        return shutil.copy(path, os.path.join(self.dir, os.path.basename(path)))


class ReadingTest(Scratch):
    def test_source_follows_the_name(self):
        cases = [("a.rs3", "rs3"), ("a.rs4", "rs3"), ("a.dis", "dis"), ("a.sgml.name", "sgml"),
                 ("a.txt", "sgml")]
        for name, source in cases:
            with self.subTest(name=name):
                self.assertEqual(tessmark._tessmark.source_for_path(name), source)

    def test_segments_and_tree_as_read(self):
        doc = tessmark.read(T01)
        self.assertEqual(doc.source, "rs3")
        self.assertEqual(doc.path, T01)
        self.assertEqual([s.id for s in doc.segments], [1, 2, 3, 4, 5])
        self.assertEqual(doc.segments[1].text, "we stayed # home")
        self.assertEqual(doc.segments[1].tokens, ["we", "stayed", "#", "home"])
        root = doc.tree
        self.assertEqual((root.kind, root.nuclearity, root.relation, root.span),
                         ("span", "root", "", (1, 5)))
        self.assertEqual(str(root),
                         "(span (N:span (S:volitional-cause 1) (N:span 2)) (S:Concession "
                         "(N:joint 3) (N:joint (N:span 4) (S:elaboration-e 5))))")
        leaves = root.leaves()
        self.assertEqual([n.span[0] for n in leaves], [1, 2, 3, 4, 5])
        self.assertEqual([n.segment.id for n in leaves], [1, 2, 3, 4, 5])
        relations = {n.segment.id: (n.nuclearity, n.relation) for n in leaves}
        self.assertEqual(relations[1], ("satellite", "volitional-cause"))
        self.assertEqual(relations[5], ("satellite", "elaboration-e"))
        self.assertEqual(relations[3], ("nucleus", "joint"))
        self.assertTrue(any(n.kind == "multinuc" for n in root.walk()))

    def test_binary_tree_is_binary_over_every_segment(self):
        doc = tessmark.read(T01)
        tree = doc.binary_tree()
        for node in tree.walk():
            self.assertIn(len(node.children), (0, 2))
            if node.children:
                self.assertEqual(node.span, (node.children[0].span[0], node.children[1].span[1]))
                self.assertEqual(sorted(c.nuclearity for c in node), sorted(
                    ["nucleus", "nucleus"] if node.kind == "multinuc" else ["nucleus", "satellite"]))
        self.assertEqual([n.span[0] for n in tree.leaves()], [1, 2, 3, 4, 5])
        self.assertEqual(tree.span, (1, 5))

    def test_nodes_are_plain_values(self):
        a, b = tessmark.read(T01), tessmark.read(T01)
        self.assertEqual(a.tree, b.tree)
        self.assertNotEqual(a.tree, tessmark.read(os.path.join(GOLDEN, "rs3_all", "t02.rs3")).tree)
        self.assertEqual(a.segments, b.segments)
        self.assertIn("Node('span', 'root'", repr(a.tree))
        self.assertIn("Segment(1, 'Because it rained", repr(a.segments[0]))
        self.assertEqual(list(a.tree), a.tree.children)
        as_json = json.loads(json.dumps(a.tree.to_dict()))
        self.assertEqual(as_json["span"], [1, 5])
        self.assertEqual(len(as_json["children"]), len(a.tree.children))
        # NLTK's bracketed form: balanced, one leaf per segment.
        text = str(a.binary_tree())
        self.assertEqual(text.count("("), text.count(")"))
        self.assertEqual(text.count("(N:") + text.count("(S:"), 2 * 5 - 2)

    def test_deep_tree_needs_no_recursion(self):
        count = 2000
        body = ['<segment id="1">s1</segment>']
        body += [f'<segment id="{k}" parent="{k - 1}" relname="elaboration">s{k}</segment>'
                 for k in range(2, count + 1)]
        doc = tessmark.read(self.put("deep.rs3", "<rst><header><relations><rel name=\"elaboration\" type=\"rst\" />"
                                     "</relations></header><body>\n" + "\n".join(body) +
                                     "\n</body></rst>\n"))
        self.assertEqual(len(doc.segments), count)
        # The repairs make no binary tree of such a chain; the tree as read is one.
        for tree in (doc.tree,):
            self.assertEqual(len(tree.leaves()), count)
            self.assertEqual(tree, tree)
            self.assertTrue(str(tree).startswith("("))
            self.assertEqual(len(tree.to_dict()["children"]), 2)

    def test_read_errors_carry_their_lines(self):
        cases = [
            ("bad.rs3", '<rst>\n<body>\n\n<segment id="x12">a</segment>\n</body></rst>\n', 4,
             "'x12' is not a valid integer"),
            ("bad.dis", "( Root (span 1 3)\n", 1, "'(' is never closed"),
        ]
        for name, content, line, text in cases:
            with self.subTest(name=name):
                path = self.put(name, content)
                with self.assertRaises(tessmark.ReadError) as caught:
                    tessmark.read(path)
                self.assertIn(f"{name}:{line}: {text}", str(caught.exception))
                last = caught.exception.findings[-1]
                self.assertEqual((last.file, last.line, last.level), (path, line, "error"))
                self.assertIn(text, last.text)
        with self.assertRaises(tessmark.ReadError):
            tessmark.read(os.path.join(self.dir, "missing.rs3"))
        with self.assertRaises(ValueError):
            tessmark.read(T01, source="no-such-source")

    def test_warnings_stay_on_the_document(self):
        doc = tessmark.read(os.path.join(GOLDEN, "exchange_rs3", "unattached.rs3"))
        self.assertTrue(doc.findings)
        self.assertTrue(all(f.file == doc.path for f in doc.findings))
        self.assertIsInstance(doc.findings[0].to_dict()["line"], int)


def golden(case, name):
    with open(os.path.join(GOLDEN, case, name), "rb") as f:
        return f.read()


class OutputTest(Scratch):
    # Golden cases whose outputs do not depend on where the files lie.
    CASES = [
        ("rs3_all", "t01.rs3", None, ["xml", "logical-structure"]),
        ("rs3_svg", "small.rs3", None, ["svg"]),
        ("exchange_dis", "tree.dis", None, ["dis", "dis-binary", "rsd"]),
        ("exchange_rs3", "signals.rs4", None, ["dis", "dis-binary", "rsd"]),
        ("exchange_sgml", "e01.sgml", "multinuclear_relations_vindel.txt",
         ["dis", "dis-binary", "rsd"]),
        ("sgml_all", "s01.sgml", "multinuclear_relations_vindel.txt", ["xml", "logical-structure"]),
    ]

    def test_to_string_equals_the_golden_files(self):
        for case, name, multinuc, formats in self.CASES:
            path = os.path.join(GOLDEN, case, name)
            doc = tessmark.read(path, multinuc_list=multinuc and os.path.join(GOLDEN, case, multinuc))
            for fmt in formats:
                with self.subTest(case=case, format=fmt):
                    made = doc.to_string(fmt)
                    if fmt == "logical-structure":
                        self.assertEqual(made, {
                            "_RSTrees.txt": golden(case, name + "_RSTrees.txt"),
                            "_segmentos.txt": golden(case, name + "_segmentos.txt")})
                    else:
                        suffix = tessmark.per_file_outputs()[fmt]
                        self.assertEqual(made, golden(case, name + suffix))

    def test_every_per_file_output_of_the_table_is_offered(self):
        outputs = tessmark.per_file_outputs()
        for fmt in ["relation-records", "xml", "dis", "dis-binary", "rsd", "svg",
                    "logical-structure"]:
            self.assertIn(fmt, outputs)
        self.assertNotIn("tree-statistics", outputs)
        with self.assertRaises(ValueError):
            tessmark.read(T01).to_string("tree-statistics")

    def test_relation_records_name_the_document(self):
        doc = tessmark.read(T01)
        records = doc.to_string("relation-records")
        lines = records.split(b"\r\n")[:-1]
        self.assertTrue(lines)
        for line in lines:
            self.assertEqual(line.split(b"#")[11], (T01 + ".lorvan").encode())
        # The golden file differs in From only.
        expected = [l.split(b"#") for l in golden("rs3_all", "t01.rs3.lorvan").split(b"\r\n")]
        got = [l.split(b"#") for l in lines + [b""]]
        self.assertEqual([l[:11] + l[12:] for l in got], [l[:11] + l[12:] for l in expected])

    def test_a_document_outlives_its_file(self):
        path = self.copy(T01)
        doc = tessmark.read(path)
        before = {fmt: doc.to_string(fmt) for fmt in ["xml", "relation-records", "dis"]}
        os.remove(path)
        for fmt, made in before.items():
            self.assertEqual(doc.to_string(fmt), made)
        self.assertEqual(doc.write("xml"), [path + ".xml"])
        with open(path + ".xml", "rb") as f:
            self.assertEqual(f.read(), before["xml"])
        self.assertFalse(os.path.exists(path))

    def test_write_places_files_as_the_command_line(self):
        doc = tessmark.read(T01)
        target = os.path.join(self.dir, "out.xml")
        self.assertEqual(doc.write("xml", target), [target])
        stem = os.path.join(self.dir, "t")
        written = doc.write("logical-structure", stem)
        self.assertEqual(sorted(written), [stem + "_RSTrees.txt", stem + "_segmentos.txt"])
        with open(stem + "_RSTrees.txt", "rb") as f:
            self.assertEqual(f.read(), golden("rs3_all", "t01.rs3_RSTrees.txt"))

    def test_relation_records_keep_annotations(self):
        path = self.copy(T01)
        doc = tessmark.read(path)
        doc.write("relation-records")
        record_file = path + ".lorvan"
        with open(record_file, "rb") as f:
            lines = f.read().split(b"\r\n")
        fields = lines[0].split(b"#")
        fields[17] = b"checked by hand"
        lines[0] = b"#".join(fields)
        with open(record_file, "wb") as f:
            f.write(b"\r\n".join(lines))
        doc.write("relation-records")
        with open(record_file, "rb") as f:
            self.assertIn(b"checked by hand", f.read())
        with self.assertRaises(ValueError):
            doc.write("relation-records", os.path.join(self.dir, "records.txt"))

    def test_an_output_the_run_cannot_make_raises(self):
        # Two roots: the exchange formats need one tree.
        doc = tessmark.read(os.path.join(GOLDEN, "exchange_roots", "roots.rs3"))
        self.assertIsNone(doc.tree)
        with self.assertRaises(tessmark.WriteError) as caught:
            doc.to_string("dis")
        self.assertIn("roots.rs3", str(caught.exception))


class ScoringTest(Scratch):
    def test_a_tree_against_itself_scores_full(self):
        doc = tessmark.read(T01)
        scores = tessmark.evaluate([doc, T01], [T01, doc])
        self.assertEqual(len(scores.documents), 2)
        for metric in (scores.rst_parseval, scores.original_parseval):
            self.assertEqual((metric.S, metric.N, metric.R, metric.F), (100.0,) * 4)
        self.assertEqual(scores.rst_parseval.gold_items, 2 * 8)
        self.assertIn("2 documents scored, 0 left out", scores.summary)

    def test_relation_classes_and_left_out_pairs(self):
        other = self.put("t01.rs3", golden("rs3_all", "t01.rs3").replace(
            b'relname="elaboration-e"', b'relname="elaboration-x"'))
        plain = tessmark.evaluate([T01], [other])
        self.assertLess(plain.rst_parseval.R, 100.0)
        classes = self.put("classes.tab", "elaboration-e\telaboration\nelaboration-x\telaboration\n")
        for given in (classes, {"elaboration-e": "elaboration", "elaboration-x": "elaboration"}):
            self.assertGreater(tessmark.evaluate([T01], [other], given).rst_parseval.R,
                               plain.rst_parseval.R)
        broken = self.put("broken.rs3", '<rst><body><segment id="x">a</segment></body></rst>')
        scores = tessmark.evaluate([T01, T01], [broken, T01])
        self.assertEqual(len(scores.documents), 1)
        self.assertEqual(len(scores.left_out), 1)
        self.assertIn("broken.rs3", scores.left_out[0])
        with self.assertRaises(ValueError):
            tessmark.evaluate([T01], [])


class ConvertTest(Scratch):
    def test_convert_reports_what_it_wrote(self):
        path = self.copy(T01)
        run = os.path.join(self.dir, "run")
        os.mkdir(run)
        report = tessmark.convert([path], ["xml", "tree-statistics"], source="rs3", run_dir=run,
                                  jobs=1)
        self.assertEqual(report["outcome"], "done")
        self.assertEqual(sorted(report["files"]), sorted(
            [path + ".xml", os.path.join(run, "statistics.pl"), os.path.join(run, "RST_log.txt")]))
        self.assertIn("[" + path + "]", report["log"])

    def test_a_fatal_error_raises_and_the_process_goes_on(self):
        path = self.put("bad.rs3", '<rst>\n<body>\n<segment id="x12">a</segment>\n</body></rst>\n')
        with self.assertRaises(tessmark.WriteError) as caught:
            tessmark.convert([path], ["xml"], source="rs3", run_dir=self.dir)
        self.assertIn("bad.rs3:3:", str(caught.exception))
        with self.assertRaises(ValueError):
            tessmark.convert([path], ["no-such-output"], source="rs3", run_dir=self.dir)


class ParserBuilderScriptTest(unittest.TestCase):
    def test_the_readme_script_runs(self):
        corpus = os.environ.get("TESSMARK_CORPUS_DIR", os.path.join(SOURCE, "..", "shared",
                                                                    "corpus"))
        if not os.path.isdir(os.path.join(corpus, "gum-rs3")):
            self.skipTest("no corpus")
        script = os.path.join(SOURCE, "python", "examples", "worst_documents.py")
        out = subprocess.run([sys.executable, script, os.path.join(corpus, "gum-rs4"),
                              os.path.join(corpus, "gum-rs3")], check=True,
                             capture_output=True, text=True).stdout
        self.assertIn("documents scored", out)
        self.assertIn("worst", out)


if __name__ == "__main__":
    unittest.main()
