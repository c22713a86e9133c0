// The Tree window: the current record's text drawn from its records, the current record
// highlighted, following every movement of the main window, and a refusal with its reason
// when a text's records do not form one tree. Also the Relation edit's tooltip and width.
#include "database/ui/tree_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "database/ui/main_form.h"
#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

record_line rel(const char* relation, const char* order, const char* span1, const char* span2) {
  record_line r;
  r.relation = relation;
  r.order = order;
  r.span1 = span1;
  r.span2 = span2;
  return r;
}

// Five segments: Concession over (cause over 1, 2) and (joint over 3 and elaboration 4, 5).
std::vector<record_line> five_segments() {
  return {rel("Concession", "NS", "<1> Because it rained, <2> we stayed home",
              "<3> and read <4> and slept. <5> (which was nice)"),
          rel("volitional-cause", "SN", "<1> Because it rained,", "<2> we stayed home"),
          rel("joint", "NN", "<3> and read", "<4> and slept. <5> (which was nice)"),
          rel("elaboration-e", "NS", "<4> and slept.", "<5> (which was nice)")};
}

void click_navigator(TMainForm& form, const char* name) {
  auto* b = form.findChild<QWidget*>(QStringLiteral("DBNavigator1"))
                ->findChild<QToolButton*>(QString::fromLatin1(name));
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

// The records of a.lorvan (1-4), b.lorvan (5) and c.lorvan (6-7).
class tree_view_test : public windows_test {
 protected:
  TMainForm& start_with_texts() {
    // c.lorvan was edited by hand: its two relations share no segment.
    fill({write_records("a.lorvan", five_segments()),
          write_records("b.lorvan", {rel("result", "NS", "<1> It froze,", "<2> so we skated.")}),
          write_records("c.lorvan", {rel("cause", "SN", "<1> x", "<2> y"),
                                     rel("joint", "NN", "<3> z", "<4> w")})});
    TMainForm& form = start();
    form.Tree1Click();
    return form;
  }
};

TEST_F(tree_view_test, ShowsTheCurrentTextWithItsRecordHighlighted) {
  TMainForm& form = start_with_texts();
  tree_view& view = form.tree();
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "Tree");
  EXPECT_EQ(view.problem(), "");
  EXPECT_EQ(view.highlighted_record(), 1);
  const tree_picture::picture_layout& layout = view.picture().layout;
  std::vector<std::string> labels;
  for (const auto& [name, box] : layout.labels) labels.push_back(name);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Concession", "volitional-cause", "joint", "elaboration-e"}));
  EXPECT_TRUE(view.scroll_area()->isVisible());
  EXPECT_FALSE(view.message_label()->isVisible());
  EXPECT_EQ(view.scroll_area()->widget()->size(),
            QSize(int(layout.width + 0.5), int(layout.height + 0.5)));
}

TEST_F(tree_view_test, FollowsNavigatorTextStepsAndSearches) {
  TMainForm& form = start_with_texts();
  tree_view& view = form.tree();
  click_navigator(form, "Next");
  EXPECT_EQ(view.highlighted_record(), 2);
  click_navigator(form, "Last");
  EXPECT_FALSE(view.highlighted_record());  // the last text forms no tree
  form.Button2Click();                      // previous text
  EXPECT_EQ(view.highlighted_record(), 5);
  EXPECT_EQ(view.picture().layout.labels.size(), 1u);
  form.Button2Click();
  EXPECT_EQ(view.highlighted_record(), 1);
  control<QComboBox>("ComboBox1")->setEditText(QStringLiteral("elaboration-e"));
  form.Button1Click();  // relation search, forward
  EXPECT_EQ(view.highlighted_record(), 4);
  form.Button5Click();  // next text
  EXPECT_EQ(view.highlighted_record(), 5);

  // The highlighted relation is scrolled into view in a narrow window.
  form.Button2Click();
  view.resize(300, 260);
  click_navigator(form, "Last");
  click_navigator(form, "First");
  click_navigator(form, "Next");
  click_navigator(form, "Next");
  click_navigator(form, "Next");  // elaboration-e, at the right end
  ASSERT_EQ(view.highlighted_record(), 4);
  // Its label is in the view.
  const tree_picture::box label = *view.picture().layout.focus;
  const int left = view.scroll_area()->horizontalScrollBar()->value();
  const int top = view.scroll_area()->verticalScrollBar()->value();
  const QSize size = view.scroll_area()->viewport()->size();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, label.x);
  EXPECT_GE(left + size.width(), label.x + label.width);
  EXPECT_LE(top, label.y);
  EXPECT_GE(top + size.height(), label.y + label.height);
}

TEST_F(tree_view_test, RefusesATextWhoseRecordsFormNoTree) {
  TMainForm& form = start_with_texts();
  tree_view& view = form.tree();
  form.Button5Click();
  form.Button5Click();
  EXPECT_EQ(shown("DBEdit1"), "6");
  EXPECT_EQ(view.problem(),
            "The records of this text do not form one tree: records 6 and 7 are not inside one "
            "another.");
  EXPECT_TRUE(view.message_label()->isVisible());
  EXPECT_EQ(view.message_label()->text().toStdString(), view.problem());
  EXPECT_FALSE(view.scroll_area()->isVisible());
  EXPECT_FALSE(view.highlighted_record());
  // Back to a sound text, the picture returns.
  form.Button2Click();
  EXPECT_EQ(view.problem(), "");
  EXPECT_TRUE(view.scroll_area()->isVisible());
}

TEST_F(tree_view_test, HiddenViewDoesNoWork) {
  TMainForm& form = start_with_texts();
  tree_view& view = form.tree();
  view.hide();
  click_navigator(form, "Next");
  EXPECT_EQ(view.highlighted_record(), 1);  // as last shown
  view.show();
  EXPECT_EQ(view.highlighted_record(), 2);
}

TEST_F(tree_view_test, RelationEditShowsTheFullNameAndFitsLongNames) {
  fill({write_records("a.lorvan", {rel("organization-preparation", "SN", "<1> a", "<2> b"),
                                   rel("", "SN", "<1> a", "<2> b")})});
  TMainForm& form = start();
  auto* relation = control<QLineEdit>("DBEdit2");
  EXPECT_EQ(relation->toolTip(), "organization-preparation");
  EXPECT_GE(
      relation->width(),
      relation->fontMetrics().horizontalAdvance(QStringLiteral("organization-preparation")) + 8);
  click_navigator(form, "Next");
  EXPECT_EQ(relation->toolTip(), "Name of the relation between Span1 and Span2");
  relation->setText(QStringLiteral("elaboration-additional"));  // typing
  EXPECT_EQ(relation->toolTip(), "elaboration-additional");
}

// The main window beside its Tree window over a real GUM text, for a person to look at.
TEST_F(tree_view_test, ScreenshotOfTheWindowWithItsTreeView) {
  const fs::path gum = fs::path(CORPUS_DIR) / "gum-rs3" / "GUM_voyage_oakland.rs3";
  std::vector<fs::path> files{write_records("a.lorvan", five_segments())};
  if (fs::exists(gum)) {
    fs::copy(gum, dir_ / gum.filename());
    const std::string command = "cd '" + dir_.string() +
                                "' && '" TESSMARK_BIN
                                "' --quiet --source rs3 --relation-records '" +
                                gum.filename().string() + "' 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    files.insert(files.begin(), dir_ / (gum.filename().string() + ".lorvan"));
  }
  fill(files);
  TMainForm& form = start();
  for (int k = 0; k < 6; ++k) click_navigator(form, "Next");
  form.Tree1Click();
  tree_view& view = form.tree();
  view.resize(1000, 600);
  form.Button2Click();
  form.Button5Click();
  form.Button2Click();
  // A relation of two single segments, so that texts show under it.
  for (int k = 0; k < 12 || (k < 80 && shown("DBEdit5") != "False"); ++k) {
    click_navigator(form, "Next");
  }
  EXPECT_EQ(view.problem(), "");
  const QPixmap main = form.grab();
  const QPixmap tree = view.grab();
  QPixmap both(main.width() + tree.width() + 10, std::max(main.height(), tree.height()));
  both.fill(Qt::darkGray);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, main);
  painter.drawPixmap(main.width() + 10, 0, tree);
  painter.end();
  const QString out = QString::fromLatin1(SCREENSHOT_DIR);
  QDir().mkpath(out);
  both.save(out + "/lorvan_tree_view.png");
}

}  // namespace
}  // namespace lorvan::ui::testing
