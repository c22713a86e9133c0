#include "database/ui/marker_highlight.h"

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>
#include <algorithm>

namespace lorvan::ui {

namespace {

bool is_word_char(const QString& text, int at) {
  return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

}  // namespace

std::vector<text_range> marker_ranges(const QString& span, const QString& marker) {
  std::vector<text_range> ranges;
  for (const QString& word : marker.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word == QLatin1String("...")) continue;
    // A word edge needs a non-word neighbour only where the word itself begins or ends with
    // a letter or digit: "e.g." matches before a space, "in" never inside "within".
    const bool open_start = !word.front().isLetterOrNumber();
    const bool open_end = !word.back().isLetterOrNumber();
    for (int at = span.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = span.indexOf(word, at + 1, Qt::CaseInsensitive)) {
      const int end = at + static_cast<int>(word.size());
      if ((open_start || !is_word_char(span, at - 1)) && (open_end || !is_word_char(span, end)))
        ranges.push_back({at, static_cast<int>(word.size())});
    }
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const text_range& a, const text_range& b) { return a.start < b.start; });
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  return ranges;
}

namespace {

// The words of the marker in every block of the memo's text. A highlighter's formats take part
// in the layout, so the words are set in bold; an extra selection's font weight is not drawn.
// The formats are the layout's own and leave the document, its text and its undo steps alone.
class marker_highlighter : public QSyntaxHighlighter {
 public:
  explicit marker_highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    format_.setFontWeight(QFont::Bold);
    format_.setBackground(QColor(255, 240, 160));
  }
  void set_marker(const QString& marker) {
    if (marker == marker_) return;
    marker_ = marker;
    rehighlight();
  }

 protected:
  void highlightBlock(const QString& text) override {
    for (const text_range& r : marker_ranges(text, marker_)) setFormat(r.start, r.length, format_);
  }

 private:
  QString marker_;
  QTextCharFormat format_;
};

}  // namespace

void highlight_marker(QPlainTextEdit& memo, const QString& marker) {
  // One highlighter per memo, which follows every text the memo is given.
  auto* highlighter =
      dynamic_cast<marker_highlighter*>(memo.document()->findChild<QSyntaxHighlighter*>());
  if (!highlighter) highlighter = new marker_highlighter(memo.document());
  highlighter->set_marker(marker);
}

}  // namespace lorvan::ui
