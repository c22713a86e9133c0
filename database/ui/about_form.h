// The About box: the product name and an OK button that closes it.
#pragma once

#include <QDialog>

namespace lorvan::ui {

class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* parent = nullptr);
  // "OK" closes the box.
  void OKButtonClick();
};

}  // namespace lorvan::ui
