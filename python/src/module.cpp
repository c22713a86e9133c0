// The native part of the tessmark package: plain values across, the Python classes around them
// are in tessmark/__init__.py.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/evaluate/relation_classes.h"
#include "converter/formats.h"
#include "converter/writers/output_file.h"
#include "python/src/document.h"
#include "python/src/outputs.h"
#include "python/src/scores.h"

namespace py = pybind11;
using namespace tessmark::python;

namespace {

// The Python classes that errors become; set by the package when it is imported.
py::object read_error_type;
py::object write_error_type;

// Texts as the files hold them: UTF-8 where they are, else ISO-8859-1 (older SGML and .dis).
py::str text(const std::string& bytes) {
  PyObject* decoded = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                           "strict");
  if (decoded == nullptr) {
    PyErr_Clear();
    decoded = PyUnicode_DecodeLatin1(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), nullptr);
  }
  return py::reinterpret_steal<py::str>(decoded);
}

py::list findings_of(const std::vector<finding_row>& rows) {
  py::list list;
  for (const finding_row& f : rows) {
    list.append(py::make_tuple(text(f.file), f.line, f.level, text(f.text)));
  }
  return list;
}

py::list tree_of(const tree_rows& rows) {
  py::list list;
  for (const tree_row& r : rows) {
    list.append(py::make_tuple(r.kind, r.nuclearity, text(r.relation), r.first, r.last, r.segment,
                               py::cast(r.children)));
  }
  return list;
}

py::list lines_of(const std::vector<std::string>& lines) {
  py::list list;
  for (const std::string& line : lines) list.append(text(line));
  return list;
}

py::tuple counts_of(const tessmark::evaluate::metric_counts& c) {
  return py::make_tuple(c.gold, c.predicted, c.span, c.nuclearity, c.relation, c.full);
}

scored_item item_of(const py::handle& side) {
  scored_item item;
  if (py::isinstance<document>(side)) {
    item.doc = side.cast<const document*>();
    return item;
  }
  auto [path, source, multinuc] = side.cast<std::tuple<std::string, std::string, std::string>>();
  item.path = path;
  item.source = source;
  item.multinuc_list = multinuc;
  return item;
}

// Stores an option or sub-option of the outputs table, with its argument, into `options`.
void take_choice(tessmark::conversion_options& options, const std::string& name,
                 const std::string& argument) {
  std::string problem;
  if (const tessmark::output_format* row = tessmark::find_output(name)) {
    options.outputs.insert(name);
    if (row->take != nullptr) problem = row->take(options, argument);
  } else if (tessmark::sub_option_row sub = tessmark::find_sub_option(name); sub.sub != nullptr) {
    problem = sub.sub->take(options, argument);
  } else {
    throw std::invalid_argument("unknown output '" + name + "'");
  }
  if (!problem.empty()) throw std::invalid_argument(problem);
}

}  // namespace

PYBIND11_MODULE(_tessmark, m) {
  m.doc() = "Tessmark's converter core";

  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const read_failure& failure) {
      py::object raised = read_error_type(text(failure.what()), findings_of(failure.findings()));
      PyErr_SetObject(read_error_type.ptr(), raised.ptr());
    } catch (const write_failure& failure) {
      PyErr_SetObject(write_error_type.ptr(), text(failure.what()).ptr());
    } catch (const tessmark::run_failure& failure) {
      PyErr_SetObject(write_error_type.ptr(), text(failure.what()).ptr());
    } catch (const tessmark::fatal_stop& stop) {
      PyErr_SetObject(write_error_type.ptr(),
                      text(stop.found().place() + stop.found().message()).ptr());
    }
  });

  m.def("_set_error_types", [](py::object read_error, py::object write_error) {
    read_error_type = std::move(read_error);
    write_error_type = std::move(write_error);
  });

  py::class_<document, std::shared_ptr<document>>(m, "NativeDocument")
      .def_property_readonly("path", [](const document& d) { return text(d.path); })
      .def_property_readonly("source", [](const document& d) { return d.source; })
      .def_property_readonly("multinuc_list", [](const document& d) { return text(d.multinuc_list); })
      .def("findings", [](const document& d) { return findings_of(d.findings); })
      .def("segments",
           [](const document& d) {
             py::list list;
             for (const segment_row& s : d.segments) list.append(py::make_tuple(s.id, text(s.text)));
             return list;
           })
      .def("tree", [](const document& d) { return tree_of(d.tree); })
      .def("binary_tree", [](const document& d) { return tree_of(d.binary); })
      .def("output_files",
           [](const document& d, const std::string& output) {
             std::vector<std::pair<std::string, std::string>> files;
             {
               py::gil_scoped_release unlocked;
               files = output_files(d, output);
             }
             py::list list;
             for (auto& [suffix, bytes] : files) list.append(py::make_tuple(suffix, py::bytes(bytes)));
             return list;
           })
      .def("write_relation_records", [](const document& d, const std::string& record_path) {
        std::vector<std::string> summary;
        {
          py::gil_scoped_release unlocked;
          summary = write_relation_records(d, record_path);
        }
        return lines_of(summary);
      });

  m.def(
      "read",
      [](const std::string& path, const std::string& source, const std::string& multinuc_list) {
        py::gil_scoped_release unlocked;
        return std::make_shared<document>(read_document(path, source, multinuc_list));
      },
      py::arg("path"), py::arg("source"), py::arg("multinuc_list"));

  m.def("source_for_path", &source_for_path);

  m.def("per_file_outputs", [] {
    py::list list;
    for (const tessmark::output_format& row : tessmark::outputs()) {
      if (!row.file_suffix.empty()) list.append(py::make_tuple(row.option, row.file_suffix));
    }
    return list;
  });

  m.def("write_file", [](const std::string& path, py::bytes content) {
    std::string bytes = content;
    py::gil_scoped_release unlocked;
    tessmark::write_whole_file(path, bytes);
  });

  m.def("read_relation_classes", [](const std::string& path) {
    return tessmark::evaluate::read_relation_classes(path);
  });

  m.def("score", [](const py::list& pairs, const tessmark::evaluate::relation_classes& classes) {
    std::vector<scored_pair> scored;
    for (const py::handle& pair : pairs) {
      py::tuple t = pair.cast<py::tuple>();
      scored.push_back({t[0].cast<std::string>(), item_of(t[1]), item_of(t[2])});
    }
    score_result result;
    {
      py::gil_scoped_release unlocked;
      result = score_pairs(scored, classes);
    }
    py::list rows;
    for (const auto& row : result.rows) {
      rows.append(py::make_tuple(text(row.document), counts_of(row.score.rst_parseval),
                                 counts_of(row.score.original_parseval)));
    }
    auto percent = [](long matches, const tessmark::evaluate::metric_counts& c) {
      const auto f = tessmark::evaluate::percentages(matches, c.gold, c.predicted);
      return f.defined ? py::make_tuple(f.f1, f.precision, f.recall) : py::make_tuple();
    };
    auto figures = [&percent](const tessmark::evaluate::metric_counts& c) {
      py::dict d;
      d["S"] = percent(c.span, c);
      d["N"] = percent(c.nuclearity, c);
      d["R"] = percent(c.relation, c);
      d["F"] = percent(c.full, c);
      return d;
    };
    py::dict out;
    out["rows"] = rows;
    out["rst_parseval"] = py::make_tuple(counts_of(result.total.rst_parseval),
                                         figures(result.total.rst_parseval));
    out["original_parseval"] = py::make_tuple(counts_of(result.total.original_parseval),
                                              figures(result.total.original_parseval));
    out["left_out"] = lines_of(result.left_out);
    out["summary"] = text(result.summary);
    out["per_document"] = py::bytes(result.per_document);
    out["per_relation"] = py::bytes(result.per_relation);
    out["confusion"] = py::bytes(result.confusion);
    py::dict relations;
    for (const auto& [label, c] : result.relations.relations) {
      relations[text(label)] = py::make_tuple(c.gold, c.predicted, c.matched);
    }
    out["relations"] = relations;
    return out;
  });

  m.def("convert", [](const std::vector<std::string>& files, const py::list& choices,
                      const std::string& source, const std::string& multinuc_list,
                      const std::string& run_directory, unsigned jobs, bool discard) {
    tessmark::conversion_options options;
    options.source = source;
    if (tessmark::find_source(source) == nullptr) {
      throw std::invalid_argument("unknown source '" + source + "'");
    }
    for (const std::string& file : files) {
      options.files.push_back(std::filesystem::absolute(file).lexically_normal().string());
    }
    if (!multinuc_list.empty()) {
      options.multinuc_list_path = std::filesystem::absolute(multinuc_list).string();
    }
    for (const py::handle& choice : choices) {
      auto [name, argument] = choice.cast<std::pair<std::string, std::string>>();
      take_choice(options, name, argument);
    }
    options.run_directory = std::filesystem::absolute(run_directory.empty() ? "." : run_directory);
    options.jobs = jobs;
    options.discard_annotations = discard;
    conversion_report report;
    {
      py::gil_scoped_release unlocked;
      report = convert(options);
    }
    py::dict out;
    out["outcome"] = report.outcome;
    out["log"] = lines_of(report.log);
    out["messages"] = lines_of(report.messages);
    out["file_errors"] = lines_of(report.file_errors);
    out["summary"] = lines_of(report.summary);
    out["files"] = lines_of(report.files);
    return out;
  });
}
