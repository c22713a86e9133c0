// The "Tree" window: the picture of the current record's text, rebuilt from the text's
// records, with the current record highlighted and scrolled into view. The main window
// tells it after every movement; while hidden it does no work.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/tree_picture.h"
#include "database/lorvan_state.h"

class QLabel;
class QScrollArea;
class QSvgRenderer;

namespace lorvan::ui {

class tree_canvas;

class tree_view : public QWidget {
 public:
  explicit tree_view(lorvan_state& state, QWidget* parent = nullptr);
  ~tree_view() override;

  // Rebuilds the picture for the current record when the window is shown.
  void follow();

  // What the window shows now: the problem text when the records form no tree.
  const std::string& problem() const { return problem_; }
  // The record whose relation is highlighted, none when nothing is drawn.
  std::optional<std::int32_t> highlighted_record() const { return highlighted_record_; }
  const tree_picture::picture& picture() const { return picture_; }
  QScrollArea* scroll_area() const { return scroll_; }
  QLabel* message_label() const { return message_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scroll_to_highlight();

  lorvan_state& state_;
  QLabel* message_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  tree_canvas* canvas_ = nullptr;
  std::string problem_;
  std::optional<std::int32_t> highlighted_record_;
  tree_picture::picture picture_;
};

}  // namespace lorvan::ui
