/*
 * Builds the main window in code and runs its commands on the relation table. The constructor lays
 * out the record group, the search group and the menu, and binds the record's controls to fields.
 * Nearly every command goes through run_command, which posts pending edits, does the work and
 * loads the current record again; the binding's loaded callback then updates the navigator, the
 * tree window and the marker highlights. Messages go through port_ and file questions through
 * chooser_, both of which the caller may supply.
 */
#include "database/ui/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <exception>
#include <filesystem>

#include "database/browse.h"
#include "database/reports/compare.h"
#include "database/reports/report_file.h"
#include "database/reports/statistics.h"
#include "database/reports/text_export.h"
#include "database/ui/about_form.h"
#include "database/ui/db_navigator.h"
#include "database/ui/form_scale.h"
#include "database/ui/guarded_controls.h"
#include "database/ui/import_form.h"
#include "database/ui/marker_highlight.h"
#include "database/ui/message_boxes.h"
#include "database/ui/save_dialog.h"
#include "database/ui/text_encoding.h"
#include "database/ui/tree_view.h"
#include "database/writeback.h"

namespace lorvan::ui {

namespace {

// The data-aware edits of the record group, in tab order.
struct edit_spec {
  const char* name;
  // The record field the edit is bound to, by name.
  const char* field;
  int left, top, width, height;
  bool read_only;
  const char* hint;
};
// The order of the entries is the tab order: build_record_group creates the edits from first to
// last, after the "From" memo and before the two spans.
constexpr edit_spec record_edits[] = {
    {"DBEdit1", "Id", 560, 36, 73, 21, true, "Unique number for the record"},
    // Relation names run long ("organization-preparation"): the edit takes the room the four
    // short True/False/order edits beside it do not need.
    {"DBEdit2", "Relation", 16, 80, 193, 21, false, "Name of the relation between Span1 and Span2"},
    {"DBEdit3", "Volitional", 216, 80, 57, 21, false, "Whether the relation is volitional or not"},
    {"DBEdit4", "Order", 280, 80, 57, 21, false, "Order between spans in the text"},
    {"DBEdit5", "Extended", 344, 80, 57, 21, false,
     "Wheter any of the propositions is formed by more than 1 segment"},
    {"DBEdit6", "Embedded", 408, 80, 57, 21, false, "Whether the relation is embedded"},
    {"DBEdit14", "Segments_distance", 560, 80, 73, 21, true,
     "Number of segments between Span1 and Span2"},
    {"DBEdit7", "L1", 232, 112, 33, 21, true, "Span1 inferior segment number"},
    {"DBEdit8", "H1", 288, 112, 33, 21, true, "Span1 superior segment number"},
    {"DBEdit9", "L2", 544, 112, 33, 21, true, "Span2 inferior segment number"},
    {"DBEdit10", "H2", 600, 112, 33, 21, true, "Span2 superior segment number"},
};

struct label_spec {
  const char* text;
  int left, top;
};
constexpr label_spec record_labels[] = {
    {"Text", 16, 20},        {"Record ID", 560, 20},     {"Relation", 16, 64},
    {"Volitional", 216, 64}, {"Order", 280, 64},         {"Extended", 344, 64},
    {"Embedded", 408, 64},   {"Distance", 560, 64},      {"Span1", 16, 120},
    {"L1", 216, 120},        {"H1", 272, 120},           {"Span2", 328, 120},
    {"L2", 528, 120},        {"H2", 584, 120},           {"Span1 Marker", 16, 320},
    {"Position", 240, 320},  {"Span2 Marker", 328, 320}, {"Position", 552, 320},
};

// Read-only controls wear the button face; Segments_distance the inactive-border grey.
void paint_base(QWidget* widget, QPalette::ColorRole role) {
  // Changes a copy of the widget's own palette, so the other colours stay. setColor without a
  // group sets Base for the active, inactive and disabled states alike.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(role));
  widget->setPalette(palette);
}

QPlainTextEdit* make_memo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  // Otherwise Tab would type a tab character and the keyboard could not leave the memo by it.
  memo->setTabChangesFocus(true);
  return memo;
}

QComboBox* make_position_box(QWidget* parent, const char* name, const char* hint) {
  auto* box = new record_box(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The four items are suggestions: the line edit also takes other text.
  box->setEditable(true);
  box->addItems({QStringLiteral("Beginning"), QStringLiteral("Middle"), QStringLiteral("End"),
                 QStringLiteral("Multiple")});
  box->setToolTip(QString::fromLatin1(hint));
  take_wheel_only_with_focus(box);
  return box;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

QLabel* make_label(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  // A null name leaves the label without an object name, as for the labels in record_labels.
  if (name) label->setObjectName(QString::fromLatin1(name));
  place_at(label, left, top);
  return label;
}

// A file the user is asked for through the window's chooser, once a report comes to need it.
file_choice asked(std::function<std::optional<std::string>()> choose) {
  return file_choice(
      file_choice::question([choose = std::move(choose)]() -> std::optional<std::filesystem::path> {
        // When the chooser gives no name, the report gets no path either, rather than an empty
        // one.
        if (std::optional<std::string> name = choose()) return std::filesystem::path(*name);
        return std::nullopt;
      }));
}

}  // namespace

// repaint draws at once. A mere update would wait for the event loop, which does not turn while a
// long command is working.
void TMainForm::window_port::set_caption(const std::string& text) {
  form_.setWindowTitle(decode_field(text));
  form_.repaint();
}

// `messages` and `chooser` may be null, and the window then makes and owns its own; objects passed
// in are not owned and must outlive the window. The order of the steps matters: port_ must exist
// before the import dialog, which takes a reference to it, and the controls must exist before the
// loaded callback uses them.
TMainForm::TMainForm(lorvan_state& state, lorvan_ui* messages, file_chooser* chooser)
    : state_(state), binding_(state) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Velmora 2"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  if (!messages) {
    own_messages_ = std::make_unique<message_boxes>(this);
    messages = own_messages_.get();
  }
  if (!chooser) {
    // The file dialogs and the import dialog share dialog_folder_, so a folder chosen during an
    // import is known to the later file questions.
    own_chooser_ = std::make_unique<file_dialogs>(this, dialog_folder_);
    chooser = own_chooser_.get();
  }
  chooser_ = chooser;
  port_ = std::make_unique<window_port>(*this, *messages);
  // A replaceable function, so a caller can handle the dialogs without exec, which blocks until
  // the dialog closes.
  show_modal = [](QDialog& dialog) { dialog.exec(); };

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  central->setFixedSize(scaled(656), scaled(632));
  setCentralWidget(central);
  build_record_group(central);
  build_search_group(central);
  build_menu();

  // Runs after the binding loads a record. tree_view_ is tested because it is created after this
  // callback is registered.
  binding_.on_loaded([this] {
    navigator_->follow(state_.table->bof(), state_.table->eof());
    if (tree_view_) tree_view_->follow();
    show_marker_highlights();
  });

  tree_view_ = new tree_view(state_, this);
  // Both dialogs are children of the window, which deletes them, and they are reused each time
  // they are shown.
  about_form_ = new TAboutForm(this);
  import_form_ = new TImportForm(state_, *port_, dialog_folder_, this);

  // Fits the window to the fixed client area and the menu bar, then freezes that size; the menu
  // must be built by now.
  adjustSize();
  setFixedSize(size());
}

TMainForm::~TMainForm() = default;

void TMainForm::build_record_group(QWidget* central) {
  auto* group = new QGroupBox(QStringLiteral(" Record "), central);
  group->setObjectName(QStringLiteral("GroupBox3"));
  place(group, 8, 8, 641, 401);
  for (const label_spec& l : record_labels) make_label(group, nullptr, l.text, l.left, l.top);

  // Collects the controls in the order Tab should visit them, whatever the order of their
  // creation; they are chained at the end of this method.
  std::vector<QWidget*> tab_order;

  auto* from = make_memo(group, "DBMemo4");
  // The memo is only 21 high and serves as a single line, so wrapping and scroll bars are off and
  // the document margin is small.
  from->setLineWrapMode(QPlainTextEdit::NoWrap);
  from->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  from->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  from->document()->setDocumentMargin(1);
  paint_base(from, QPalette::Button);
  place(from, 16, 36, 484, 21);
  binding_.bind(from, "From", true);
  tab_order.push_back(from);

  for (const edit_spec& e : record_edits) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(e.name));
    edit->setToolTip(QString::fromLatin1(e.hint));
    place(edit, e.left, e.top, e.width, e.height);
    binding_.bind(edit, e.field, e.read_only);
    tab_order.push_back(edit);
  }
  // The full relation name as the tooltip, since a long one scrolls out of the edit.
  if (auto* relation = group->findChild<QLineEdit*>(QStringLiteral("DBEdit2"))) {
    // Read before the first change of text replaces the tooltip, so an empty relation can bring
    // the hint back.
    const QString hint = relation->toolTip();
    connect(relation, &QLineEdit::textChanged, relation, [relation, hint](const QString& text) {
      relation->setToolTip(text.isEmpty() ? hint : text);
    });
  }
  // These names must match record_edits: findChild gives null for an unknown name, and paint_base
  // uses the widget without testing it.
  paint_base(group->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), QPalette::Button);
  paint_base(group->findChild<QLineEdit*>(QStringLiteral("DBEdit14")), QPalette::Midlight);

  auto* span1 = make_memo(group, "DBMemo1");
  auto* span2 = make_memo(group, "DBMemo2");
  for (auto* memo : {span1, span2}) {
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the text wraps
  }
  place(span1, 16, 136, 305, 177);
  place(span2, 328, 136, 305, 177);
  binding_.bind(span1, "Span1", true);
  binding_.bind(span2, "Span2", true);
  tab_order.push_back(span1);
  tab_order.push_back(span2);

  auto* marker1 = new QLineEdit(group);
  marker1->setObjectName(QStringLiteral("DBEdit11"));
  place(marker1, 16, 336, 217, 21);
  auto* position1 = make_position_box(group, "DBComboBox1", "Position of marker in Span1");
  place(position1, 240, 336, 81, 21);
  auto* marker2 = new QLineEdit(group);
  marker2->setObjectName(QStringLiteral("DBEdit13"));
  place(marker2, 328, 336, 217, 21);
  auto* position2 = make_position_box(group, "DBComboBox2", "Position of marker in Span2");
  place(position2, 552, 336, 81, 21);
  binding_.bind(marker1, "Marker1", false);
  binding_.bind(position1, "Position1");
  binding_.bind(marker2, "Marker2", false);
  binding_.bind(position2, "Position2");
  tab_order.insert(tab_order.end(), {marker1, position1, marker2, position2});
  // show_marker_highlights reads these four members, so they must be set before a marker's text
  // can change.
  span1_ = span1;
  span2_ = span2;
  marker1_ = marker1;
  marker2_ = marker2;
  // The highlight follows a marker as it is typed, before the record is stored.
  for (QLineEdit* marker : {marker1, marker2})
    connect(marker, &QLineEdit::textChanged, this, [this] { show_marker_highlights(); });

  auto* previous_text = make_button(group, "Button2", "Previous text");
  place(previous_text, 112, 368, 84, 25);
  connect(previous_text, &QPushButton::clicked, this, [this] { Button2Click(); });
  navigator_ = new db_navigator(group);
  navigator_->setObjectName(QStringLiteral("DBNavigator1"));
  place(navigator_, 208, 368, 224, 25);
  // As a command, a move first posts what was typed; if that fails, the cursor stays where it is.
  // After a move the reload reaches the callback set in the constructor, which enables or disables
  // the buttons for the new position.
  navigator_->on_click([this](db_navigator::button which) {
    run_command([this, which] {
      relation_table& table = *state_.table;
      switch (which) {
        case db_navigator::button::first:
          table.first();
          break;
        case db_navigator::button::prior:
          table.prior();
          break;
        case db_navigator::button::next:
          table.next();
          break;
        case db_navigator::button::last:
          table.last();
          break;
      }
    });
  });
  auto* next_text = make_button(group, "Button5", "Next text");
  place(next_text, 445, 368, 84, 25);
  connect(next_text, &QPushButton::clicked, this, [this] { Button5Click(); });
  tab_order.push_back(previous_text);
  // Relies on the enum's values running from 0 to 3.
  for (int i = 0; i < 4; ++i)
    tab_order.push_back(navigator_->button_for(static_cast<db_navigator::button>(i)));
  tab_order.push_back(next_text);

  // Comments, on the window below the record group.
  make_label(central, "Label22", "Comments for this record", 8, 416);
  // A child of the client area, not of the group, so its position counts from the window's client
  // corner.
  auto* comments = make_memo(central, "DBMemo3");
  comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  comments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  comments->setToolTip(QStringLiteral("Add any comments for this record"));
  place(comments, 8, 432, 641, 57);
  binding_.bind(comments, "Comments", false);
  take_wheel_only_with_focus(comments);
  tab_order.push_back(comments);

  // setTabOrder links one pair at a time, so the pairs must be set from first to last.
  for (std::size_t i = 1; i < tab_order.size(); ++i)
    QWidget::setTabOrder(tab_order[i - 1], tab_order[i]);
}

void TMainForm::build_search_group(QWidget* central) {
  auto* group = new QGroupBox(QStringLiteral(" Search database "), central);
  group->setObjectName(QStringLiteral("GroupBox1"));
  place(group, 8, 496, 641, 129);

  forward_ = new QRadioButton(QStringLiteral("Forward"), group);
  forward_->setObjectName(QStringLiteral("RadioButton1"));
  // Radio buttons with the same parent exclude each other, so forward_ alone tells the direction
  // and the other button needs no member.
  forward_->setChecked(true);
  place(forward_, 8, 24, 81, 17);
  auto* backward = new QRadioButton(QStringLiteral("Backward"), group);
  backward->setObjectName(QStringLiteral("RadioButton2"));
  place(backward, 88, 24, 81, 17);

  make_label(group, "Label13", "Relation", 8, 56);
  make_label(group, "Label20", "Text", 8, 82);
  make_label(group, "Label21", "Marker", 8, 106);

  auto make_list_box = [group](const char* name, const char* hint, int top) {
    auto* box = new QComboBox(group);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Enter would otherwise add the typed text to the list, which should hold the values of the
    // state's lists alone.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The list is offered while typing, but what is searched is what was typed: no inline
    // completion, and a case-sensitive match so that Enter never swaps in another case.
    auto* completer = new QCompleter(box->model(), box);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    box->setCompleter(completer);
    box->setToolTip(QString::fromLatin1(hint));
    place(box, 56, top, 513, 21);
    take_wheel_only_with_focus(box);
    return box;
  };
  relation_box_ = make_list_box("ComboBox1", "Enter the relation you want to look for", 50);
  auto* relation_search = make_button(group, "Button1", "Search");
  place(relation_search, 576, 48, 57, 25);
  text_box_ = make_list_box("ComboBox4", "Enter the text you want to look for", 74);
  auto* text_search = make_button(group, "Button4", "Search");
  place(text_search, 576, 72, 57, 25);
  // A plain edit without a list, so a marker is searched by its typed text alone.
  marker_box_ = new QLineEdit(group);
  marker_box_->setObjectName(QStringLiteral("Edit3"));
  marker_box_->setToolTip(QStringLiteral("Enter the marker you want to look for"));
  place(marker_box_, 56, 98, 513, 21);
  auto* marker_search = make_button(group, "Button3", "Search");
  place(marker_search, 576, 96, 57, 25);

  connect(relation_search, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(text_search, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(marker_search, &QPushButton::clicked, this, [this] { Button3Click(); });

  QWidget* order[] = {forward_,  backward,    relation_box_, relation_search,
                      text_box_, text_search, marker_box_,   marker_search};
  // Continues the chain after the comments memo. build_record_group must have run first, or
  // findChild would not find the memo.
  QWidget::setTabOrder(findChild<QPlainTextEdit*>(QStringLiteral("DBMemo3")), order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TMainForm::build_menu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* database = bar->addMenu(QStringLiteral("Database"));
  database->setObjectName(QStringLiteral("Database1"));
  database->menuAction()->setObjectName(QStringLiteral("Database1"));

  // Takes a QWidget so that both a menu and the menu bar fit. An action added straight to the bar,
  // such as "Tree", runs its command without opening a menu.
  auto add = [this](QWidget* menu, const char* name, const char* caption, auto handler) {
    auto* action = new QAction(QString::fromLatin1(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    menu->addAction(action);
    return action;
  };
  add(database, "Importnewdiscoursestructures1", "Import discourse(s) structure(s)",
      [this] { Importnewdiscoursestructures1Click(); });
  add(database, "Emptydatabase1", "Empty database", [this] { Emptydatabase1Click(); });
  QAction* separator = database->addSeparator();
  separator->setObjectName(QStringLiteral("N1"));
  add(database, "Computestatisticsforthedatabase1", "Compute statistics for the database",
      [this] { Computestatisticsforthedatabase1Click(); });
  add(database, "Savedatabasecontentas1", "Save data in a txt file",
      [this] { Savedatabasecontentas1Click(); });
  add(database, "Comparewithanothertable1", "Compare with another table...",
      [this] { Comparewithanothertable1Click(); });
  add(bar, "Tree1", "Tree", [this] { Tree1Click(); });
  add(bar, "About1", "About", [this] { About1Click(); });
  add(bar, "Close2", "Close", [this] { Close2Click(); });
}

// Returns false when the binding could not store the edits, after showing the reason; run_command
// then stops before its work.
bool TMainForm::post_edits() {
  try {
    binding_.post();
    return true;
  } catch (const std::exception& error) {
    // The command does not run: the record stays current and shows what was typed.
    port_->show_message(error.what());
    return false;
  }
}

// The frame of a command: post, work, load. It returns false only when the post failed; an error
// thrown by `work` is shown and the result is still true, so a caller that needs the outcome must
// carry it out of `work` itself, as closeEvent does.
bool TMainForm::run_command(const std::function<void()>& work) {
  if (!post_edits()) return false;
  try {
    work();
  } catch (const std::exception& error) {
    // An error ends the command, as the platform's error box would; the program goes on.
    port_->show_message(error.what());
  }
  // Also runs after an error, since the work may have moved the cursor before it failed. Nothing
  // typed is lost, as the edits were posted above.
  binding_.load();
  return true;
}

void TMainForm::show_lists() {
  auto fill = [](QComboBox* box, const std::vector<std::string>& values) {
    // clear() empties the line edit too, so the text is saved first.
    const QString typed = box->currentText();
    box->clear();
    // The item shows the decoded text and carries the original bytes as its data, which
    // search_bytes uses.
    for (const std::string& value : values)
      box->addItem(decode_field(value), QByteArray(value.data(), qsizetype(value.size())));
    box->setEditText(typed);  // the box keeps what the user typed or picked
  };
  fill(relation_box_, state_.relation_list);
  fill(text_box_, state_.text_list);
}

std::vector<std::string> TMainForm::search_bytes(QComboBox* box) const {
  // A value picked from the list is searched with its own bytes, whatever its encoding;
  // a typed one in both encodings a text may have.
  const int index = box->currentIndex();
  // The index alone is not enough, since typing can leave it on an item chosen earlier. With
  // "cause" picked and the text then shortened to "caus", the two differ and the typed text is
  // searched.
  if (index >= 0 && box->itemText(index) == box->currentText()) {
    const QByteArray bytes = box->itemData(index).toByteArray();
    return {std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
  }
  return spellings(box->currentText());
}

bool TMainForm::forward() const { return forward_->isChecked(); }

// Takes the markers from the edits rather than from the table, so text not yet posted counts.
void TMainForm::show_marker_highlights() {
  highlight_marker(*span1_, marker1_->text());
  highlight_marker(*span2_, marker2_->text());
}

// Fills both lists and then goes to the first record, which run_command loads into the window. The
// lists are shown afterwards, even when a step has failed, with whatever the state then holds.
void TMainForm::FormCreate() {
  run_command([this] {
    FillTextList(state_);
    FillRelationList(state_);
    state_.table->first();
  });
  show_lists();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // An error ends the close like any command: the window stays and the program goes on.
  bool close = false;
  // `close` stays false when the edits cannot be posted or FormClose throws, so the event is
  // ignored in those cases as well as when FormClose itself says no.
  run_command([this, &close] { close = FormClose(state_, *port_); });
  if (close) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::Importnewdiscoursestructures1Click() {
  run_command([this] {
    if (!state_.table->is_empty()) state_.table->first();
    // run_command loads again only after the dialog has closed. Loading here overwrites no edits,
    // as they have just been posted.
    binding_.load();  // the first record shows while the dialog is open
    show_modal(*import_form_);
    // Run after the dialog closes, so the search boxes offer the values of newly imported records.
    show_lists();
  });
}

void TMainForm::Emptydatabase1Click() {
  run_command([this] { lorvan::empty_database(state_, *port_); });
  // Outside the command, so the boxes are refilled from the state whether or not the table was
  // emptied; text typed in them is kept.
  show_lists();
}

// The reports: an empty table, a refused file or a failure ends the command with its message.
void TMainForm::Computestatisticsforthedatabase1Click() {
  run_command([this] {
    // "Done!" appears only when the report returns true; an exception goes to run_command, which
    // shows its message instead.
    if (statistics_report(*state_.table, asked([this] { return chooser_->choose_save_file(); }),
                          locale_decimal_point()))
      port_->show_message("Done!");
  });
}

void TMainForm::Savedatabasecontentas1Click() {
  run_command([this] {
    // The window adds no message of its own here, unlike the other two reports.
    text_export_report(*state_.table, asked([this] { return chooser_->choose_save_file(); }));
  });
}

void TMainForm::Comparewithanothertable1Click() {
  run_command([this] {
    // Passes two separate questions, one for the table to compare with and one for the file to
    // write, so each can be put when the report needs it.
    if (comparison_report(*state_.table, asked([this] { return chooser_->choose_table_file(); }),
                          asked([this] { return chooser_->choose_save_file(); }),
                          comparison_form::report, locale_decimal_point()))
      port_->show_message("Done!");
  });
}

void TMainForm::About1Click() {
  // Pending edits are posted first; if that fails, the box does not open.
  run_command([this] { show_modal(*about_form_); });
}

// Does not use run_command, because close() leads to closeEvent, which posts the edits itself.
void TMainForm::Close2Click() { close(); }

void TMainForm::Tree1Click() {
  // Showing the record again afterwards draws its tree.
  run_command([this] {
    // The load that ends the command calls tree_view_->follow through the loaded callback.
    tree_view_->show();
    tree_view_->raise();
  });
}

void TMainForm::Button1Click() {
  run_command([this] {
    // Passes the alternative byte spellings of the sought value and the direction; the record
    // current after the search is then loaded by run_command.
    search_records(*state_.table, *port_, search_kind::relation, search_bytes(relation_box_),
                   forward());
  });
}

void TMainForm::Button4Click() {
  run_command([this] {
    search_records(*state_.table, *port_, search_kind::text, search_bytes(text_box_), forward());
  });
}

void TMainForm::Button3Click() {
  run_command([this] {
    // Calls spellings directly, as there is no picked item whose bytes could be used.
    search_records(*state_.table, *port_, search_kind::marker, spellings(marker_box_->text()),
                   forward());
  });
}

void TMainForm::Button2Click() {
  // Moves in the table alone; as with the navigator, edits are posted before the move and the
  // record reached is shown after it.
  run_command([this] { previous_text(*state_.table); });
}

void TMainForm::Button5Click() {
  run_command([this] { next_text(*state_.table); });
}

}  // namespace lorvan::ui
