/*
 * Keeps a set of widgets and the fields of the current record in step. load fills the widgets from
 * the table, user input goes back through store as an edit of the table, and post commits that
 * edit. Text that the record's encoding cannot hold stays in the widget and is noted in
 * unstorable_, which blocks post until it is replaced. Since load drops those notes and refills
 * the widgets, pending input has to be posted before load runs.
 */
#include "database/ui/record_binding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "database/ui/guarded_controls.h"
#include "database/ui/text_encoding.h"

namespace lorvan::ui {

record_binding::record_binding(lorvan_state& state) : state_(state) {}

void record_binding::bind(QLineEdit* edit, std::string field, bool read_only) {
  edit->setReadOnly(read_only);
  if (!read_only) {
    // textEdited fires for typing only, never for setText.
    QObject::connect(edit, &QLineEdit::textEdited,
                     [this, field](const QString& text) { store(field, text); });
  }
  // The lambda above already holds its own copy of field, so the string can be moved away here.
  bindings_.push_back({edit, std::move(field), read_only});
}

void record_binding::bind(QPlainTextEdit* memo, std::string field, bool read_only) {
  memo->setReadOnly(read_only);
  if (!read_only) {
    // textChanged also fires for setPlainText, so loading_ keeps a refill from being stored as an
    // edit.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [this, memo, field] {
      if (!loading_) store(field, memo->toPlainText());
    });
  }
  bindings_.push_back({memo, std::move(field), read_only});
}

void record_binding::bind(QComboBox* box, std::string field) {
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);  // typed values go to the record, not the list
  // Inline completion would show more than was typed and stored.
  box->setCompleter(nullptr);
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited,
                   [this, field](const QString& text) { store(field, text); });
  QObject::connect(box, &QComboBox::activated, [this, box, field](int index) {
    if (!loading_) store(field, box->itemText(index));
  });
  bindings_.push_back({box, std::move(field), false});
}

text_encoding record_binding::encoding() {
  // Worked out from the From field once and kept until load or post, so typing does not change the
  // encoding in mid-edit.
  if (!encoding_) encoding_ = encoding_of_text(*state_.table, state_.table->text("From"));
  return *encoding_;
}

void record_binding::store(const std::string& field, const QString& text) {
  relation_table& table = *state_.table;
  if (table.is_empty()) return;
  // Never a substitute: a value the text's encoding cannot hold waits here, and posting
  // says which characters are in the way.
  std::vector<char32_t> unencodable;
  // If the encoding has no omega, typing "aΩ" leaves the table's value as it was and notes the Ω;
  // deleting it then stores "a" and erases the note.
  if (std::optional<std::string> bytes = encode_field(text, encoding(), &unencodable)) {
    unstorable_.erase(field);
    table.edit(field, *bytes);
  } else {
    unstorable_[field] = std::move(unencodable);
  }
}

void record_binding::show(const binding& b, const QString& text, bool table_empty) {
  // Nothing to edit in an empty table: typing there would have nowhere to go.
  const bool read_only = b.read_only || table_empty;
  if (auto* edit = qobject_cast<QLineEdit*>(b.widget)) {
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->setReadOnly(read_only);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget)) {
    memo->setPlainText(text);
    memo->setReadOnly(read_only);
  } else if (auto* box = qobject_cast<QComboBox*>(b.widget)) {
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(0);
    if (auto* record = dynamic_cast<record_box*>(box)) {
      record->setReadOnly(read_only);
    } else {
      box->lineEdit()->setReadOnly(read_only);
    }
  }
}

void record_binding::load() {
  relation_table& table = *state_.table;
  const bool empty = table.is_empty();
  encoding_.reset();
  unstorable_.clear();
  loading_ = true;
  for (const binding& b : bindings_) {
    show(b, empty ? QString() : decode_field(table.text(b.field)), empty);
  }
  loading_ = false;
  // Runs last, when the bound widgets show the new record and loading_ no longer holds back input.
  if (listener_) listener_();
}

void record_binding::post() {
  if (!unstorable_.empty()) {
    std::string message =
        "This record is not stored yet: its text is kept in ISO-8859-1, which has no place "
        "for these characters.\n";
    // Walks bindings_ rather than the map, so the fields are named in the order they were bound.
    for (const binding& b : bindings_) {
      auto it = unstorable_.find(b.field);
      if (it == unstorable_.end()) continue;
      std::string named;
      for (const char32_t c : it->second) named += (named.empty() ? "" : ", ") + named_character(c);
      message += "\n" + b.field + ": " + named;
    }
    message += "\n\nRemove them or type a replacement; your edits stay in the record until then.";
    // Thrown before the table's own post, so an open edit stays open and nothing is committed.
    throw unstorable_text(message);
  }
  if (state_.table && state_.table->editing()) {
    state_.table->post();
    encoding_.reset();  // what was stored may have changed it
  }
}

}  // namespace lorvan::ui
