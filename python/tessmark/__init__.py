"""Tessmark from Python: read RST annotations in every format Tessmark reads, write every
output of its command line byte for byte, and score trees as ``tessmark --evaluate`` does."""

import os

from . import _tessmark

__all__ = ["Error", "ReadError", "WriteError", "Finding", "Segment", "Node", "Document",
           "Scores", "Metric", "read", "evaluate", "convert", "per_file_outputs"]


class Error(Exception):
    """What Tessmark could not do; the message names the file, and the line where known."""


class ReadError(Error):
    """A file that cannot be read; ``findings`` holds what the reader found up to there."""

    def __init__(self, message, findings=()):
        super().__init__(message)
        self.findings = [f if isinstance(f, Finding) else Finding(*f) for f in findings]


class WriteError(Error):
    """An output that could not be made or written, or a conversion that stopped."""


_tessmark._set_error_types(ReadError, WriteError)


class Finding:
    """What a reader or a repair found: ``file``, ``line`` (0 when unknown), ``level``
    ("warning" or "error") and ``text``."""

    __slots__ = ("file", "line", "level", "text")

    def __init__(self, file, line, level, text):
        self.file, self.line, self.level, self.text = file, line, level, text

    def __repr__(self):
        return f"Finding({self.file!r}, {self.line!r}, {self.level!r}, {self.text!r})"

    def __str__(self):
        place = f"{self.file}:{self.line}" if self.line else self.file
        return f"{place}: {self.level}: {self.text}"

    def __eq__(self, other):
        return isinstance(other, Finding) and self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def _key(self):
        return (self.file, self.line, self.level, self.text)

    def to_dict(self):
        return {"file": self.file, "line": self.line, "level": self.level, "text": self.text}


class Segment:
    """One elementary discourse unit: its ``id`` in the file, its ``text`` and its
    ``tokens`` (the text split on white space)."""

    __slots__ = ("id", "text", "tokens")

    def __init__(self, id, text, tokens=None):
        self.id = id
        self.text = text
        self.tokens = text.split() if tokens is None else list(tokens)

    def __repr__(self):
        return f"Segment({self.id!r}, {self.text!r})"

    def __eq__(self, other):
        return (isinstance(other, Segment) and self.id == other.id and self.text == other.text
                and self.tokens == other.tokens)

    def __hash__(self):
        return hash((self.id, self.text))

    def to_dict(self):
        return {"id": self.id, "text": self.text, "tokens": list(self.tokens)}


class Node:
    """One node of an RST tree. ``kind`` is "segment", "span" (a nucleus with its satellites)
    or "multinuc"; ``nuclearity`` is "nucleus", "satellite" or "root"; ``relation`` is the
    relation to the parent ("span" for the nucleus of a span, "" for the root); ``span`` is
    the (first, last) segment number, from 1. A segment node's ``segment`` is its Segment."""

    __slots__ = ("kind", "nuclearity", "relation", "children", "span", "segment")

    def __init__(self, kind, nuclearity, relation, children=(), span=(0, 0), segment=None):
        self.kind = kind
        self.nuclearity = nuclearity
        self.relation = relation
        self.children = list(children)
        self.span = tuple(span)
        self.segment = segment

    def __iter__(self):
        return iter(self.children)

    def __len__(self):
        return len(self.children)

    def __repr__(self):
        return (f"Node({self.kind!r}, {self.nuclearity!r}, {self.relation!r}, "
                f"<{len(self.children)} children>, {self.span!r})")

    def _label(self):
        if self.nuclearity == "root":
            return self.kind
        return f"{self.nuclearity[0].upper()}:{self.relation}"

    def __str__(self):
        # NLTK's bracketed form, each segment a leaf by its number: (span (N:span 1) (S:elab 2)).
        # Deep trees are walked without recursion.
        out = []
        pending = [self]
        while pending:
            item = pending.pop()
            if isinstance(item, str):
                out.append(item)
                continue
            label = item._label().replace(" ", "_").replace("(", "-LRB-").replace(")", "-RRB-")
            if item.kind == "segment":
                out.append(f"({label} {item.span[0]})")
                continue
            out.append(f"({label}")
            pending.append(")")
            for child in reversed(item.children):
                pending.append(child)
                pending.append(" ")
        return "".join(out)

    def walk(self):
        """Every node of the subtree in pre-order."""
        pending = [self]
        while pending:
            node = pending.pop()
            yield node
            pending.extend(reversed(node.children))

    def leaves(self):
        """The segment nodes in text order."""
        return [n for n in self.walk() if n.kind == "segment"]

    def _shallow(self):
        return (self.kind, self.nuclearity, self.relation, self.span, len(self.children),
                self.segment)

    def __eq__(self, other):
        if not isinstance(other, Node):
            return NotImplemented
        pairs = [(self, other)]
        while pairs:
            a, b = pairs.pop()
            if a._shallow() != b._shallow():
                return False
            pairs.extend(zip(a.children, b.children))
        return True

    def __hash__(self):
        return hash(self._shallow()[:4])

    def to_dict(self):
        """Plain dicts and lists that json.dumps takes."""
        def shallow(node):
            d = {"kind": node.kind, "nuclearity": node.nuclearity, "relation": node.relation,
                 "span": list(node.span), "children": []}
            if node.segment is not None:
                d["segment"] = node.segment.to_dict()
            return d
        top = shallow(self)
        pending = [(self, top)]
        while pending:
            node, d = pending.pop()
            for child in node.children:
                c = shallow(child)
                d["children"].append(c)
                pending.append((child, c))
        return top


def _nodes(rows, segments):
    """Nodes from pre-order rows (children come after their parent), built from the end."""
    built = [None] * len(rows)
    for k in range(len(rows) - 1, -1, -1):
        kind, nuclearity, relation, first, last, number, children = rows[k]
        segment = segments[number - 1] if 0 < number <= len(segments) else None
        built[k] = Node(kind, nuclearity, relation, [built[c] for c in children], (first, last),
                        segment)
    return built[0] if built else None


_UNSET = object()


class Document:
    """An annotation read by Tessmark. It keeps the file's bytes, so every output can be made
    again after the file is gone."""

    def __init__(self, native):
        self._native = native
        self._segments = None
        self._tree = _UNSET
        self._binary = _UNSET

    @property
    def path(self):
        """The file's absolute path."""
        return self._native.path

    @property
    def source(self):
        """The source it was read with ("sgml", "rs3", "dis", ...)."""
        return self._native.source

    @property
    def findings(self):
        """The warnings and errors that reading and repairing it gave."""
        return [Finding(*f) for f in self._native.findings()]

    @property
    def segments(self):
        """The segments in text order."""
        if self._segments is None:
            self._segments = [Segment(i, t) for i, t in self._native.segments()]
        return self._segments

    @property
    def tree(self):
        """The annotation as read, as an n-ary tree shaped as the .dis writer writes it;
        None when the annotation is not one tree."""
        if self._tree is _UNSET:
            self._tree = _nodes(self._native.tree(), self.segments)
        return self._tree

    def binary_tree(self):
        """The binary tree that Tessmark's conversion makes of it; None without one."""
        if self._binary is _UNSET:
            self._binary = _nodes(self._native.binary_tree(), self.segments)
        return self._binary

    def to_string(self, format):
        """The output ``format`` (an option of the command line without its dashes) as the
        command line writes it for this file: bytes, or for an output of several files a
        dict from file suffix to bytes."""
        suffix = _suffixes().get(format)
        if suffix is None:
            raise ValueError(f"unknown output {format!r}; per-file outputs are "
                             + ", ".join(_suffixes()))
        files = self._native.output_files(format)
        if len(files) == 1 and files[0][0] == suffix:
            return files[0][1]
        return dict(files)

    def write(self, format, path=None):
        """Writes the output ``format`` through Tessmark's atomic writer: to ``path``, or
        beside the file as the command line does. For an output of several files, ``path``
        is the name each suffix is added to (the file's own path by default). Relation
        records carry the annotations of the file they replace over, and keep it as a backup
        where needed, as a conversion does. Returns the paths written."""
        suffix = _suffixes().get(format)
        if suffix is None:
            raise ValueError(f"unknown output {format!r}")
        if format == "relation-records":
            target = os.fspath(path) if path is not None else self.path + suffix
            self.last_summary = self._native.write_relation_records(os.path.abspath(target))
            return [os.path.abspath(target)]
        made = self.to_string(format)
        if isinstance(made, bytes):
            target = os.fspath(path) if path is not None else self.path + suffix
            _tessmark.write_file(target, made)
            return [target]
        stem = os.fspath(path) if path is not None else self.path
        written = []
        for end, content in made.items():
            _tessmark.write_file(stem + end, content)
            written.append(stem + end)
        return written

    def __repr__(self):
        return f"Document({self.path!r}, source={self.source!r}, segments={len(self.segments)})"


def _suffixes():
    return dict(_tessmark.per_file_outputs())


def per_file_outputs():
    """The outputs that to_string makes, with the suffix of the file each writes."""
    return _suffixes()


def read(path, source=None, multinuc_list=None):
    """Reads an annotation. Without ``source`` it follows the name: .rs3 and .rs4 are RS3,
    .dis is .dis, .dmrst is DMRST, anything else SGML. Raises ReadError."""
    path = os.fspath(path)
    if source is None:
        source = _tessmark.source_for_path(path)
    native = _tessmark.read(path, source, os.fspath(multinuc_list) if multinuc_list else "")
    return Document(native)


class Metric:
    """One metric's figures: ``S``, ``N``, ``R`` and ``F`` are F1 in percent (None with no
    items), ``precision`` and ``recall`` dicts by the same letters, and the item counts."""

    def __init__(self, counts, figures):
        (self.gold_items, self.predicted_items, self.span_matches, self.nuclearity_matches,
         self.relation_matches, self.full_matches) = counts
        self.precision = {}
        self.recall = {}
        for letter, values in figures.items():
            setattr(self, letter, values[0] if values else None)
            self.precision[letter] = values[1] if values else None
            self.recall[letter] = values[2] if values else None

    def __repr__(self):
        return f"Metric(S={self.S}, N={self.N}, R={self.R}, F={self.F})"


class DocumentScore:
    """One scored pair: the gold file's name and the counts of both metrics."""

    def __init__(self, name, rst_counts, original_counts):
        self.name = name
        self.rst_parseval = rst_counts
        self.original_parseval = original_counts

    def f1(self, metric="rst_parseval", letter="F"):
        """A document's own F1 in percent, from its counts."""
        gold, predicted, *matches = getattr(self, metric)
        hit = matches["SNRF".index(letter)]
        return 200.0 * hit / (gold + predicted) if gold + predicted else None

    def __repr__(self):
        return f"DocumentScore({self.name!r}, F={self.f1()})"


class Scores:
    """Micro-averaged scores of many pairs, as tessmark --evaluate gives them."""

    def __init__(self, result):
        self.rst_parseval = Metric(*result["rst_parseval"])
        self.original_parseval = Metric(*result["original_parseval"])
        self.documents = [DocumentScore(*row) for row in result["rows"]]
        self.left_out = list(result["left_out"])
        self.summary = result["summary"]
        self.per_document = result["per_document"]
        # Each relation label's RST-Parseval items: (gold, predicted, matched).
        self.relations = dict(result["relations"])
        self.per_relation = result["per_relation"]
        self.confusion = result["confusion"]

    def __repr__(self):
        return (f"Scores(rst_parseval={self.rst_parseval!r}, "
                f"original_parseval={self.original_parseval!r}, documents={len(self.documents)})")


def _side(item):
    if isinstance(item, Document):
        return item._native
    path = os.fspath(item)
    return (os.path.abspath(path), _tessmark.source_for_path(path), "")


def _name(item):
    return os.path.basename(item.path if isinstance(item, Document) else os.fspath(item))


def evaluate(gold, predicted, relation_classes=None):
    """Scores predicted trees against gold ones, paired in order (documents or paths, each
    path read with the source its name gives). ``relation_classes`` is a mapping or the path
    of a --relation-classes file. A pair that cannot be scored is left out, with the reason
    in ``left_out``."""
    gold, predicted = list(gold), list(predicted)
    if len(gold) != len(predicted):
        raise ValueError(f"{len(gold)} gold documents but {len(predicted)} predicted")
    if relation_classes is None:
        classes = {}
    elif isinstance(relation_classes, (str, os.PathLike)):
        classes = _tessmark.read_relation_classes(os.fspath(relation_classes))
    else:
        classes = dict(relation_classes)
    pairs = [(_name(g), _side(g), _side(p)) for g, p in zip(gold, predicted)]
    return Scores(_tessmark.score(pairs, classes))


def convert(paths, outputs, source="sgml", multinuc_list=None, signals=None, run_dir=None,
            jobs=None, discard_annotations=False):
    """Runs a conversion as the command line does. ``outputs`` holds option names without
    dashes, or a dict from name to argument for those that take one (and sub-options such
    as "spans-in-structure"). Returns what the run reported: its outcome, log lines,
    messages, file errors, summary lines and the files it wrote. A fatal error raises
    WriteError."""
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    if isinstance(outputs, str):
        outputs = [outputs]
    choices = list(outputs.items()) if isinstance(outputs, dict) else [(o, "") for o in outputs]
    if signals:
        choices.append(("signals", signals if isinstance(signals, str) else ",".join(signals)))
    return _tessmark.convert([os.fspath(p) for p in paths],
                             [(str(n), "" if a is None else str(a)) for n, a in choices],
                             source, os.fspath(multinuc_list) if multinuc_list else "",
                             os.fspath(run_dir) if run_dir else "", int(jobs or 0),
                             bool(discard_annotations))
