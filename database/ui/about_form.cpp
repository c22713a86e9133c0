/*
 * Builds a small fixed-size dialog in code, with a sunken panel holding the product name and
 * version above an OK button that accepts the dialog.
 */
#include "database/ui/about_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "common/version.h"
#include "database/ui/form_scale.h"

namespace lorvan::ui {

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  place(panel, 8, 8, 185, 105);

  auto* name = new QLabel(QStringLiteral("VELMORA 2"), panel);
  name->setObjectName(QStringLiteral("ProductName"));
  // The label's parent is the panel, so this position counts from the panel's corner, not the
  // dialog's.
  place_at(name, 24, 16);

  auto* version =
      new QLabel(QStringLiteral("Version ") + QString::fromLatin1(common::program_version), panel);
  version->setObjectName(QStringLiteral("Version"));
  place_at(version, 24, 40);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  // Makes Enter press OK.
  ok->setDefault(true);
  ok->setAutoDefault(true);
  place(ok, 63, 124, 75, 25);
  connect(ok, &QPushButton::clicked, this, [this] { OKButtonClick(); });

  // Must leave room for the button, whose lower edge is at 124 + 25 = 149 of the 160.
  setFixedSize(scaled(200), scaled(160));
}

void TAboutForm::OKButtonClick() { accept(); }

}  // namespace lorvan::ui
