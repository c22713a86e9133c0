// The record navigator: first, prior, next and last, each moving the table's cursor.
// First and prior are disabled while the cursor is at the beginning (BOF), next and last
// while it is at the end (EOF), as the table reports them.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace lorvan::ui {

class db_navigator : public QWidget {
 public:
  enum class button { first, prior, next, last };

  explicit db_navigator(QWidget* parent);
  // What a click does; the window posts, moves and reloads the record there.
  void on_click(std::function<void(button)> handler) { handler_ = std::move(handler); }
  // Enables the buttons from the cursor's flags.
  void follow(bool bof, bool eof);
  QToolButton* button_for(button which) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* buttons_[4];
  std::function<void(button)> handler_;
};

}  // namespace lorvan::ui
