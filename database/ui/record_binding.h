// Binds the main window's controls to the fields of the relation table's current record.
// The widgets never touch the database: they read and edit through the table's cursor, and
// every command of the window goes through post() before it runs and load() after it.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/encoding.h"
#include "database/lorvan_state.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace lorvan::ui {

// A typed value holds characters that the encoding of the record's text cannot hold. The
// message names them; the edit stays pending and the controls keep what was typed.
class unstorable_text : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class record_binding {
 public:
  explicit record_binding(lorvan_state& state);

  // One control per field. Read-only controls only show; the others put the record into
  // edit mode when the annotator types into them.
  void bind(QLineEdit* edit, std::string field, bool read_only);
  void bind(QPlainTextEdit* memo, std::string field, bool read_only);
  void bind(QComboBox* box, std::string field);

  // Shows the current record (blank controls when the table is empty) and tells the
  // listener, which follows the cursor flags.
  void load();
  // Posts an edit in progress into the table. Throws unstorable_text, posting nothing, while
  // a typed value cannot be stored in the encoding of the record's text.
  void post();
  // Called after every load(), e.g. to enable the navigator's buttons.
  void on_loaded(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  struct binding {
    QWidget* widget;
    std::string field;
    bool read_only;
  };
  // Stores the control's text into the current record's field.
  void store(const std::string& field, const QString& text);
  // The encoding of the current record's text, looked up once per record shown.
  text_encoding encoding();
  void show(const binding& b, const QString& text, bool table_empty);

  lorvan_state& state_;
  std::vector<binding> bindings_;
  std::function<void()> listener_;
  bool loading_ = false;  // guards against taking our own setText for typing
  std::optional<text_encoding> encoding_;
  // Typed values not yet in the table, by field, with the characters the text cannot hold.
  std::map<std::string, std::vector<char32_t>> unstorable_;
};

}  // namespace lorvan::ui
