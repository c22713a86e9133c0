// Where the words of a marker stand in a span text, so the window can mark them without
// touching the text itself.
#pragma once

#include <QString>
#include <vector>

class QPlainTextEdit;

namespace lorvan::ui {

struct text_range {
  int start = 0;
  int length = 0;
  bool operator==(const text_range&) const = default;
};

// Every place in `span` where one of the marker's words stands as a whole word, in any letter
// case, in text order. The marker's words are its space-separated pieces; "..." only says that
// the words are apart and marks nothing.
std::vector<text_range> marker_ranges(const QString& span, const QString& marker);

// Shows the ranges of `marker` in `memo` in bold on a light background, from now on whatever
// text the memo shows, until the next call; the memo's text stays as it is.
void highlight_marker(QPlainTextEdit& memo, const QString& marker);

}  // namespace lorvan::ui
