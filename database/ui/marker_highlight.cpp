#include "database/ui/marker_highlight.h"

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QTextCursor>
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

void highlight_marker(QPlainTextEdit& memo, const QString& marker) {
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setBackground(QColor(255, 240, 160));
  QList<QTextEdit::ExtraSelection> selections;
  for (const text_range& r : marker_ranges(memo.toPlainText(), marker)) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(memo.document());
    selection.cursor.setPosition(r.start);
    selection.cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
    selection.format = format;
    selections.push_back(selection);
  }
  memo.setExtraSelections(selections);
}

}  // namespace lorvan::ui
