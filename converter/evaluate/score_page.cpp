/*
 * Builds the HTML score page as one string from a finished evaluation. format_score_page first
 * fixes the order of the documents and their section ids, then appends one section after another
 * from small helpers that each return a piece of HTML. The ids are indexed by scored row and not
 * by position on the page, so the links in the documents table and the sections they lead to
 * agree. Labels and names pass through text before they enter the markup, and pictures go through
 * data_url into image attributes.
 */
#include "converter/evaluate/score_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>

#include "common/tree_picture.h"
#include "converter/evaluate/relation_report.h"

namespace tessmark::evaluate {

namespace {

// The page's own sections, whose ids no document takes.
const char* const page_sections[] = {"figures",   "documents", "relations",
                                     "confusion", "left-out",  "trees"};

// One shared style: the pictures are images of their own, so the page holds few elements.
constexpr const char* page_style =
    R"(body{font-family:"DejaVu Sans",Arial,sans-serif;font-size:14px;margin:16px;color:#222}
table{border-collapse:collapse;margin:8px 0}
th,td{border:1px solid #ccc;padding:2px 6px;text-align:right}
th:first-child,td:first-child{text-align:left}
thead th{background:#eef2f8}
td.z{color:#bbb}
details{margin:4px 0;border:1px solid #ddd}
details table{margin:8px}
details td,details th{text-align:left}
th[colspan]{text-align:center}
summary{cursor:pointer;padding:4px;background:#f6f6f6}
.pair{display:flex;gap:8px;padding:8px}
.side{flex:1 1 0;min-width:0;overflow:auto;max-height:90vh;border:1px solid #ccc}
.side p{margin:4px;font-weight:bold}
.side img{display:block}
.swatch{display:inline-block;width:2.2em;height:1em;vertical-align:middle;border:1px solid;border-radius:3px;margin-right:4px}
)";

// Escapes a string for use in HTML. The helper cells inserts its values as they are, so a caller
// with names or labels applies this first.
std::string text(const std::string& bytes) { return tree_picture::escaped_text(bytes); }

// F1, precision or recall as the summary prints them, without its padding.
std::string percent(bool defined, double value) {
  // The flag is tested before the value, since figures without items carry no meaningful number.
  if (!defined) return "n/a";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Wraps each value in the given tag and adds no row element. The values are taken as finished HTML
// and are not escaped here.
std::string cells(const std::vector<std::string>& values, const char* tag = "td") {
  std::string out;
  for (const std::string& v : values) out += std::string("<") + tag + ">" + v + "</" + tag + ">";
  return out;
}

std::string figures_table(const document_score& total) {
  std::string out = "<table><thead><tr><th>metric</th><th></th>" +
                    cells({"S", "N", "R", "F"}, "th") + "</tr></thead><tbody>\n";
  const std::pair<const char*, const metric_counts*> metrics[] = {
      {"RST-Parseval", &total.rst_parseval}, {"Original Parseval", &total.original_parseval}};
  // Pointers to members let the inner loop print F1, precision and recall with the same code: two
  // metrics times three kinds give six rows.
  const std::pair<const char*, double figures::*> kinds[] = {
      {"F1", &figures::f1}, {"precision", &figures::precision}, {"recall", &figures::recall}};
  for (const auto& [name, c] : metrics) {
    for (const auto& [kind, which] : kinds) {
      std::vector<std::string> values;
      for (long matches : {c->span, c->nuclearity, c->relation, c->full}) {
        // Only the number of matches changes from S to F; the item counts that divide it are the
        // same across a row.
        const figures f = percentages(matches, c->gold, c->predicted);
        values.push_back(percent(f.defined, f.*which));
      }
      out +=
          "<tr><td>" + std::string(name) + "</td><td>" + kind + "</td>" + cells(values) + "</tr>\n";
    }
  }
  return out + "</tbody></table>\n";
}

// Gives seven cells, which must stay in step with the seven column names in documents_table and
// with its colspan of 7. The last cell is the F1 of the full matches.
std::string count_cells(const metric_counts& c) {
  std::vector<std::string> values;
  for (long v : {c.gold, c.predicted, c.span, c.nuclearity, c.relation, c.full})
    values.push_back(std::to_string(v));
  const figures f = percentages(c.full, c.gold, c.predicted);
  values.push_back(percent(f.defined, f.f1));
  return cells(values);
}

std::string documents_table(const evaluation& result, const std::vector<std::size_t>& order,
                            const std::vector<std::string>& ids) {
  const std::string columns = cells({"gold", "predicted", "S", "N", "R", "F", "F %"}, "th");
  std::string out =
      "<table><thead><tr><th rowspan=\"2\">document</th><th colspan=\"7\">RST-Parseval</th>"
      "<th colspan=\"7\">Original Parseval</th></tr><tr>" +
      columns + columns + "</tr></thead><tbody>\n";
  // Here k is a row of result.scored, so it also picks the right entry of ids whatever place the
  // document has in the order.
  for (std::size_t k : order) {
    const document_row& row = result.scored[k];
    const std::string name = text(row.document);
    out += "<tr><td>" +
           (result.drawn.empty() ? name : "<a href=\"#" + ids[k] + "\">" + name + "</a>") +
           "</td>" + count_cells(row.score.rst_parseval) +
           count_cells(row.score.original_parseval) + "</tr>\n";
  }
  out += "<tr><th>all</th>" + count_cells(result.total.rst_parseval) +
         count_cells(result.total.original_parseval) + "</tr>\n";
  return out + "</tbody></table>\n";
}

std::string relations_table(const relation_tally& tally) {
  const std::vector<std::vector<std::string>> rows = per_relation_rows(tally);
  // The first row holds the column names, so per_relation_rows must return at least that one; the
  // data begins at index 1.
  std::string out = "<table><thead><tr>" + cells(rows.front(), "th") + "</tr></thead><tbody>\n";
  for (std::size_t k = 1; k < rows.size(); ++k) {
    std::vector<std::string> values;
    for (const std::string& v : rows[k]) values.push_back(text(v));
    out += "<tr>" + cells(values) + "</tr>\n";
  }
  return out + "</tbody></table>\n";
}

// A cell shaded from white to the label ink by the logarithm of its count, so that the few
// large counts on the diagonal leave the confusions visible.
std::string shaded_cell(long n, long most) {
  // Zeros get the pale class from the style sheet instead of a shade.
  if (n == 0) return "<td class=\"z\">0</td>";
  // With most at 100, a count of 9 gives log 10 / log 101, about 0.5, and the colour #8fa7cd; a
  // linear scale would give 0.09, which is nearly white. The largest count has share 1 and gets
  // the full ink.
  const double share = std::log1p(static_cast<double>(n)) / std::log1p(static_cast<double>(most));
  const int ink[] = {0x1f, 0x4e, 0x9a};
  // Holds '#', six hex digits and the terminator. That suffices because a share between 0 and 1
  // keeps each channel between its ink value and 255, which needs n to be no larger than most.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x",
                static_cast<int>(std::lround(255 - share * (255 - ink[0]))),
                static_cast<int>(std::lround(255 - share * (255 - ink[1]))),
                static_cast<int>(std::lround(255 - share * (255 - ink[2]))));
  // On the darker shades the number turns white to stay readable.
  return std::string("<td style=\"background:") + colour +
         (share > 0.55 ? ";color:#fff\">" : "\">") + std::to_string(n) + "</td>";
}

std::string matrix_table(const confusion_matrix& m) {
  // Starting at 1 keeps the divisor in shaded_cell above zero, whatever the matrix holds. The
  // maximum is taken over the whole matrix, so shades can be compared between rows but not between
  // the two matrices.
  long most = 1;
  for (const std::vector<long>& row : m.cells)
    for (long n : row) most = std::max(most, n);
  std::string out = "<table><thead><tr><th>gold\\predicted</th>";
  for (const std::string& label : m.labels) out += "<th>" + text(label) + "</th>";
  out += "</tr></thead><tbody>\n";
  for (std::size_t row = 0; row < m.labels.size(); ++row) {
    out += "<tr><th>" + text(m.labels[row]) + "</th>";
    // Expects cells to have a row for each label, in the order of labels.
    for (long n : m.cells[row]) out += shaded_cell(n, most);
    out += "</tr>\n";
  }
  return out + "</tbody></table>\n";
}

// The SVG as a data URL in an attribute: only what ends the attribute, starts a character
// reference, a fragment or an escape, and line ends (which URLs drop) are percent-encoded.
std::string data_url(const std::string& svg) {
  std::string out = "data:image/svg+xml;charset=utf-8,";
  // Leaves room for about one escape in every 48 bytes, since an escape adds two bytes; more
  // escapes merely make the string grow.
  out.reserve(out.size() + svg.size() + svg.size() / 16);
  // Read as unsigned so that the bytes of UTF-8 characters, which are 0x80 and above, do not
  // compare as negative and fall under the test for control characters. They pass through
  // unchanged, as the URL declares utf-8.
  for (unsigned char c : svg) {
    if (c == '%' || c == '#' || c == '"' || c == '&' || c < 0x20) {
      char escape[4];
      // A '#' becomes %23 and a line feed %0A, three characters and the terminator in the buffer.
      // '%' itself has to be escaped, or text such as %41 in the picture would be decoded to
      // another character.
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string picture_side(const char* side, const std::string& file,
                         const tree_picture::picture& picture) {
  char size[64];
  // Rounded up so that the image is not made smaller than its layout. Giving the size in the tag
  // lets the browser reserve the space before a lazily loaded picture is decoded.
  std::snprintf(size, sizeof size, " width=\"%.0f\" height=\"%.0f\"",
                std::ceil(picture.layout.width), std::ceil(picture.layout.height));
  return std::string("<div class=\"side\"><p>") + side + ": " + text(file) + "</p><img" + size +
         " loading=\"lazy\" alt=\"" + side + " tree\" src=\"" + data_url(picture.svg) + "\"></div>";
}

std::string legend() {
  // Takes its colours from tree_picture::style_of, so the key follows a change of the mark styles
  // without an edit here.
  auto swatch = [](tree_picture::node_mark mark) {
    const tree_picture::mark_style style = tree_picture::style_of(mark);
    return std::string("<span class=\"swatch\" style=\"background:") + style.fill +
           ";border-color:" + style.stroke + "\"></span>";
  };
  return "<p>" + swatch(tree_picture::node_mark::unmatched) +
         "a span that the other tree does not have<br>" + swatch(tree_picture::node_mark::differs) +
         "a span in both trees whose nuclearity or relation differs; its label shows this "
         "tree&apos;s value, then the other&apos;s (&quot;elaboration / background (NS / "
         "SN)&quot;)</p>\n"
         "<p>The trees are those scored: binary, with --relation-classes applied. Segments keep "
         "their numbers in their own text; where the two texts are cut differently, spans are "
         "compared by their words.</p>\n";
}

// What the marks show, as a table: each marked span with its segments on either side.
std::string differences_table(const std::vector<pair_difference>& differences) {
  // No table is written when there is nothing to list, which tells agreement apart from an empty
  // table.
  if (differences.empty()) return "<p>The trees agree.</p>\n";
  std::string out = "<table><thead><tr>" +
                    cells({"gold segments", "gold", "predicted segments", "predicted"}, "th") +
                    "</tr></thead><tbody>\n";
  for (const pair_difference& d : differences) {
    out += "<tr>" +
           cells({d.gold_segments, text(d.gold_label), d.predicted_segments,
                  text(d.predicted_label)}) +
           "</tr>\n";
  }
  return out + "</tbody></table>\n";
}

// Writes one closed details element per document, in the given order. The figures stand in its
// summary, so they can be read without opening it; the differences and the two pictures are
// inside.
std::string document_sections(const evaluation& result, const std::vector<std::size_t>& order,
                              const std::vector<std::string>& ids) {
  std::string out;
  for (std::size_t k : order) {
    const document_row& row = result.scored[k];
    // drawn runs parallel to scored, so once it is not empty it must hold an entry for each scored
    // row.
    const drawn_pair& drawn = result.drawn[k];
    const figures rst = percentages(row.score.rst_parseval.full, row.score.rst_parseval.gold,
                                    row.score.rst_parseval.predicted);
    const figures original =
        percentages(row.score.original_parseval.full, row.score.original_parseval.gold,
                    row.score.original_parseval.predicted);
    out += "<details id=\"" + ids[k] + "\"><summary>" + text(row.document) + ": RST-Parseval F " +
           percent(rst.defined, rst.f1) + ", Original Parseval F " +
           percent(original.defined, original.f1) + "</summary>\n" +
           differences_table(drawn.pictures.differences) + "<div class=\"pair\">" +
           picture_side("gold", drawn.gold_file, drawn.pictures.gold) +
           picture_side("predicted", drawn.predicted_file, drawn.pictures.predicted) +
           "</div>\n</details>\n";
  }
  return out;
}

// Ids that stay ids in a URL's fragment without escaping.
std::string id_of(const std::string& name) {
  std::string id = name;
  // Works byte by byte: "a b" becomes "a_b", and a letter that takes two bytes in UTF-8 becomes
  // two underscores. Different names can thus end up equal, which section_ids resolves.
  for (char& c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  // An empty id would be invalid in HTML, so an empty name gets an underscore.
  return id.empty() ? "_" : id;
}

}  // namespace

// Sorts row numbers and leaves the rows in place, so that the result can index scored, drawn and
// the ids alike.
std::vector<std::size_t> worst_first(const std::vector<document_row>& rows) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // F = 2 full / (gold + predicted), compared as cross products to stay exact.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const metric_counts& x = rows[a].score.rst_parseval;
    const metric_counts& y = rows[b].score.rst_parseval;
    const long x_items = x.gold + x.predicted, y_items = y.gold + y.predicted;
    // Reached with exactly one of the two lacking items: a goes first if b is the one without.
    // This also keeps such rows out of the products below, where zero items would make both sides
    // equal and upset the ordering.
    if ((x_items == 0) != (y_items == 0)) return y_items == 0;
    if (x_items != 0) {
      // For 3 full matches in 8 items against 4 in 10 this compares 30 with 32, so the first, with
      // F 75, comes before the second, with F 80. The common factor 2 is left out.
      const long lhs = x.full * y_items, rhs = y.full * x_items;
      if (lhs != rhs) return lhs < rhs;
    }
    // Decides between equal scores and between two documents without items. If the names are equal
    // too, the stable sort keeps the order of the rows.
    return rows[a].document < rows[b].document;
  });
  return order;
}

std::vector<std::string> section_ids(const std::vector<document_row>& rows) {
  // Starting with the page's own ids means that a document named "trees" gets "trees-2" and does
  // not capture the link to that section.
  std::set<std::string> taken(std::begin(page_sections), std::end(page_sections));
  std::vector<std::string> ids;
  for (const document_row& row : rows) {
    const std::string base = id_of(row.document);
    std::string id = base;
    // The insertion is both the test and the claim: it fails while the id is taken, and the first
    // one that succeeds is reserved. Two documents "a b" and "a_b" get "a_b" and "a_b-2"; the
    // counter starts again at 2 for each document.
    for (int n = 2; !taken.insert(id).second; ++n) id = base + "-" + std::to_string(n);
    ids.push_back(std::move(id));
  }
  return ids;
}

std::string format_score_page(const evaluation& result) {
  // The order and the ids are computed once and handed to both the table and the sections, since a
  // link works only if both use the same id.
  const std::vector<std::size_t> order = worst_first(result.scored);
  const std::vector<std::string> ids = section_ids(result.scored);
  const std::size_t scored = result.scored.size();
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Tree scores</title>\n<style>\n" +
      std::string(page_style) + "</style>\n</head>\n<body>\n<h1>Tree scores</h1>\n<p>" +
      std::to_string(scored) + (scored == 1 ? " document" : " documents") + " scored, " +
      std::to_string(result.left_out.size()) + " left out</p>\n";
  out += "<h2 id=\"figures\">Figures</h2>\n" + figures_table(result.total);
  out += "<h2 id=\"documents\">Documents, worst first</h2>\n" + documents_table(result, order, ids);
  out += "<h2 id=\"relations\">Relations (RST-Parseval items)</h2>\n" +
         relations_table(result.relations);
  out += "<h2 id=\"confusion\">Confusion (RST-Parseval items whose span is in both trees)</h2>\n" +
         matrix_table(relation_matrix(result.relations)) +
         matrix_table(nuclearity_matrix(result.relations));
  out += "<h2 id=\"left-out\">Left out</h2>\n";
  if (result.left_out.empty()) {
    out += "<p>None.</p>\n";
  } else {
    out += "<ul>\n";
    // These lines are free text and are escaped like names.
    for (const std::string& line : result.left_out) out += "<li>" + text(line) + "</li>\n";
    out += "</ul>\n";
  }
  out += "<h2 id=\"trees\">Trees</h2>\n" + legend();
  // An evaluation without pictures still gets the heading and the legend; the check also keeps
  // document_sections from indexing an empty drawn.
  if (!result.drawn.empty()) out += document_sections(result, order, ids);
  return out + "</body>\n</html>\n";
}

}  // namespace tessmark::evaluate
