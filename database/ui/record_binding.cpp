#include "database/ui/record_binding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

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
  bindings_.push_back({edit, std::move(field), read_only});
}

void record_binding::bind(QPlainTextEdit* memo, std::string field, bool read_only) {
  memo->setReadOnly(read_only);
  if (!read_only) {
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

void record_binding::store(const std::string& field, const QString& text) {
  relation_table& table = *state_.table;
  if (table.is_empty()) return;
  // Typed text goes in the encoding of the record's span texts; ASCII spans count as UTF-8,
  // the encoding of every corpus we know.
  const bool utf8 = is_utf8(table.text("Span1")) && is_utf8(table.text("Span2"));
  std::string bytes = encode_field(text, utf8);
  table.edit(field, bytes);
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
    box->lineEdit()->setReadOnly(read_only);
  }
}

void record_binding::load() {
  relation_table& table = *state_.table;
  const bool empty = table.is_empty();
  loading_ = true;
  for (const binding& b : bindings_) {
    show(b, empty ? QString() : decode_field(table.text(b.field)), empty);
  }
  loading_ = false;
  if (listener_) listener_();
}

void record_binding::post() {
  if (state_.table && state_.table->editing()) state_.table->post();
}

}  // namespace lorvan::ui
