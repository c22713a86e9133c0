// Field encodings in the window, and screenshots of the three windows and the Database menu.
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QTest>

#include "database/ui/about_form.h"
#include "database/ui/import_form.h"
#include "database/ui/text_encoding.h"
#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

TEST(text_encoding, RecognisesWellFormedUtf8Only) {
  struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", true},
      {"\xF0\x9F\x98\x80", true},
      {"caf\xE9", false},           // ISO-8859-1
      {"\xC3", false},              // cut off
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x80", false},          // cut off
      {"a\x80z", false},            // stray continuation
      // Past the eight plain bytes read at once: a fault or a character across their edge.
      {"12345678\xE9", false},
      {"1234567\xC3\xA9 and more", true},
      {"1234567\xC3"
       "ABCDEFGH",
       false},
      {"plain ascii text, \xE2\x80\x94 then plain again", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(decode_field("caf\xE9"), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(decode_field("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  // ISO-8859-1 holds up to U+00FF and nothing is ever replaced.
  const QString typed = QString::fromUtf8("\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82\xAC");
  std::vector<char32_t> missing;
  EXPECT_EQ(encode_field(typed, text_encoding::latin1, &missing), std::nullopt);
  EXPECT_EQ(missing, (std::vector<char32_t>{0x20AC, 0x1F600}));
  EXPECT_EQ(encode_field(QString::fromUtf8("\xC3\xA7\xC3\xBF"), text_encoding::latin1), "\xE7\xFF");
  EXPECT_EQ(encode_field(typed, text_encoding::utf8),
            "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82\xAC");
  EXPECT_EQ(spellings(QString::fromUtf8("f\xC3\xBCr")),
            (std::vector<std::string>{"f\xC3\xBCr", "f\xFCr"}));
  EXPECT_EQ(spellings(QStringLiteral("for")), std::vector<std::string>{"for"});
  EXPECT_EQ(spellings(QString::fromUtf8("\xE2\x82\xAC")), std::vector<std::string>{"\xE2\x82\xAC"});
}

// A file with one ISO-8859-1 record is an ISO-8859-1 text, its UTF-8 record included.
TEST_F(windows_test, TypedTextTakesTheEncodingOfTheWholeText) {
  record_line latin, utf8;
  latin.span1 = "el caf\xE9";
  latin.span2 =
      "la ni\xF1"
      "a";
  utf8.span1 = "the caf\xC3\xA9";
  fill({write_records("a.lorvan", {latin, utf8})});
  TMainForm& form = start();
  EXPECT_EQ(shown("DBMemo1"), QString::fromUtf8("el caf\xC3\xA9"));
  const QString cedilla = QString::fromUtf8("\xC3\xA7");
  QTest::sendKeyEvent(QTest::Click, control<QLineEdit>("DBEdit11"), Qt::Key_unknown, cedilla,
                      Qt::NoModifier);
  form.Button5Click();  // a movement posts
  table().first();
  EXPECT_EQ(table().text("Marker1"), "\xE7");
  table().next();
  form.binding().load();
  QTest::sendKeyEvent(QTest::Click, control<QLineEdit>("DBEdit11"), Qt::Key_unknown, cedilla,
                      Qt::NoModifier);
  table().refresh();
  EXPECT_EQ(table().text("Marker1"), "\xE7");
  // Showing a record never rewrites it: nothing is pending after loads.
  form.binding().load();
  table().first();
  form.binding().load();
  EXPECT_FALSE(table().editing());
}

// Saves a grab of `window` as NAME.png in the screenshot folder. The picture has the window's
// size, shows more than an empty face (text and frames give many colours), and is written.
void save_screenshot(QWidget& window, const char* name) {
  const QPixmap shot = window.grab();
  ASSERT_FALSE(shot.isNull()) << name;
  EXPECT_EQ(shot.deviceIndependentSize().toSize(), window.size()) << name;
  const QImage image = shot.toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8) << name << " shows next to nothing";
  const QString out = QString::fromLatin1(SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(out));
  const QString path = out + "/" + QString::fromLatin1(name) + ".png";
  ASSERT_TRUE(image.save(path)) << path.toStdString();
  EXPECT_EQ(QImage(path).size(), image.size()) << name;
}

// Grabs the three windows and the Database menu over real records: a corpus document converted
// by Tessmark when LORVAN_SCREENSHOT_RECORDS names its .lorvan file, else a few hand-made
// records.
TEST_F(windows_test, Screenshots) {
  std::vector<fs::path> files;
  if (const char* records = std::getenv("LORVAN_SCREENSHOT_RECORDS")) {
    files.push_back(records);
  } else {
    record_line a, b;
    a.relation = "elaboration-additional";
    a.span1 = "Aesthetic Appreciation and Spanish Art: Insights from Eye-Tracking";
    a.span2 =
        "Claire Bailey-Ross, University of Portsmouth, United Kingdom \xE2\x80\x94 "
        "Andrew Beresford, Durham University";
    a.marker2 = "and";
    b.relation = "joint";
    b.order = "NN";
    files.push_back(write_records("GUM_academic_art.rs3.lorvan", {a, b}));
  }
  fill(files);
  TMainForm& form = start();
  save_screenshot(form, "main_form");
  auto* menu = form.findChild<QMenu*>(QStringLiteral("Database1"));
  ASSERT_NE(menu, nullptr);
  menu->popup(form.mapToGlobal(QPoint(0, form.menuBar()->height())));
  save_screenshot(*menu, "database_menu");
  menu->hide();
  TImportForm& import = form.import_form();
  import.change_folder(QString::fromStdString(files[0].parent_path().string()));
  import.show();
  save_screenshot(import, "import_form");
  import.hide();
  form.about_form().show();
  save_screenshot(form.about_form(), "about_form");
  form.about_form().hide();
}

}  // namespace
}  // namespace lorvan::ui::testing
