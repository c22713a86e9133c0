// The marker highlight: which words of a span a marker marks, and that the main window
// follows the record and the typed marker without changing a stored text.
#include "database/ui/marker_highlight.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

// The marked pieces of `span`, joined by "|".
QString marked(const QString& span, const QString& marker) {
  QStringList pieces;
  for (const text_range& r : marker_ranges(span, marker)) pieces << span.mid(r.start, r.length);
  return pieces.join(QLatin1Char('|'));
}

TEST(marker_ranges, MarksWholeWordsInAnyCase) {
  struct marker_case {
    const char* title;
    const char* span;
    const char* marker;
    const char* expected;
  };
  const marker_case cases[] = {
      {"a word and every repetition", "<3> and then , and so on", "and", "and|and"},
      {"any letter case", "<1> But we stayed", "but", "But"},
      {"never inside a longer word", "<2> within the band", "in", ""},
      {"neither before nor after digits", "<4> 4in in4 in", "in", "in"},
      {"\"...\" marks nothing", "<5> so nice ... that we sang", "so ... that", "so|that"},
      {"words of several pieces, in text order", "<6> on the other hand , but", "but on hand",
       "on|hand|but"},
      {"a word ending in a stop", "<7> see e.g. this", "e.g.", "e.g."},
      {"letters beyond ASCII", "<8> \u00C9tant donn\u00E9 que", "\u00E9tant", "\u00C9tant"},
      {"an empty marker", "<9> and", "", ""},
      {"a word not in the span", "<10> and", "because", ""},
  };
  for (const marker_case& c : cases) {
    EXPECT_EQ(marked(QString::fromUtf8(c.span), QString::fromUtf8(c.marker)).toStdString(),
              c.expected)
        << c.title;
  }
}

// The pieces of the memo's text that are highlighted, in bold on the light background.
QStringList highlighted(QPlainTextEdit* memo) {
  QStringList words;
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      words << block.text().mid(range.start, range.length);
      EXPECT_EQ(range.format.fontWeight(), QFont::Bold);
      EXPECT_EQ(range.format.background().color(), QColor(255, 240, 160));
    }
  }
  return words;
}

// How a word of the memo's text is set: the weight of the font its glyphs come from, the room
// it takes on its line, and the room it would take in the memo's font and in its bold face.
struct word_setting {
  int weight;
  qreal width, plain_width, bold_width;
};
word_setting setting_of(QPlainTextEdit* memo, const QString& word) {
  memo->grab();  // lays out what the memo shows
  const int at = static_cast<int>(memo->toPlainText().indexOf(word));
  EXPECT_GE(at, 0) << word.toStdString();
  const QTextBlock block = memo->document()->findBlock(at);
  QTextLayout* layout = block.layout();
  const int start = at - block.position(), end = start + static_cast<int>(word.size());
  const QList<QGlyphRun> runs = layout->glyphRuns(start, static_cast<int>(word.size()));
  const QTextLine line = layout->lineForTextPosition(start);
  QFont bold = memo->document()->defaultFont();
  bold.setWeight(QFont::Bold);
  return {runs.isEmpty() ? -1 : runs.front().rawFont().weight(),
          line.cursorToX(end) - line.cursorToX(start),
          QFontMetricsF(memo->document()->defaultFont()).horizontalAdvance(word),
          QFontMetricsF(bold).horizontalAdvance(word)};
}

TEST_F(windows_test, MarkersAreHighlightedInTheirSpansAndFollowTheRecord) {
  record_line a, b;
  a.relation = "adversative-concession";
  a.span1 = "<4> The bus is late ,";
  a.span2 = "<5> but , on the other hand , it is also very warm , But not hot";
  a.marker2 = "but ... on the other hand";
  b.relation = "contingency-condition";
  b.span1 = "<1> If it rains , if only a little ,";
  b.span2 = "<2> we stay home .";
  b.marker1 = "if";
  fill({write_records("a.lorvan", {a, b})});
  TMainForm& form = start();
  auto* span1 = control<QPlainTextEdit>("DBMemo1");
  auto* span2 = control<QPlainTextEdit>("DBMemo2");

  EXPECT_TRUE(highlighted(span1).isEmpty());
  EXPECT_EQ(highlighted(span2), QStringList({"but", "on", "the", "other", "hand", "But"}));
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  form.grab().save(QStringLiteral(SCREENSHOT_DIR "/main_form_markers.png"));
  // The marked words are set in bold and take a bold word's room; the others do not.
  for (const char* word : {"other", "hand"}) {
    const word_setting marked = setting_of(span2, QString::fromLatin1(word));
    EXPECT_GE(marked.weight, QFont::Bold) << word;
    EXPECT_NEAR(marked.width, marked.bold_width, 0.5) << word;
    EXPECT_GT(marked.bold_width, marked.plain_width + 0.5) << word;
  }
  const word_setting plain = setting_of(span2, QStringLiteral("warm"));
  EXPECT_LT(plain.weight, QFont::Bold);
  EXPECT_NEAR(plain.width, plain.plain_width, 0.5);

  // Stepping to the next record moves the highlight to its own marker.
  form.binding().post();
  table().next();
  form.binding().load();
  EXPECT_EQ(highlighted(span1), QStringList({"If", "if"}));
  EXPECT_TRUE(highlighted(span2).isEmpty());

  // Typing a marker marks its words at once; the stored texts stay as they were.
  QTest::keyClicks(control<QLineEdit>("DBEdit13"), "STAY");
  EXPECT_EQ(highlighted(span2), QStringList({"stay"}));
  form.binding().post();
  EXPECT_EQ(table().text("Span2"), "<2> we stay home .");
  EXPECT_EQ(table().text("Span1"), "<1> If it rains , if only a little ,");
  EXPECT_EQ(span2->toPlainText(), "<2> we stay home .");

  // A search lands on a record and shows its highlight.
  QTest::keyClicks(control<QLineEdit>("Edit3"), "other");
  QTest::mouseClick(control<QRadioButton>("RadioButton2"), Qt::LeftButton);
  QTest::mouseClick(control<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(highlighted(span2).size(), 6);
  EXPECT_TRUE(highlighted(span1).isEmpty());
}

}  // namespace
}  // namespace lorvan::ui::testing
