/*
 * Puts a name field and two buttons beside a folder browser and turns what is typed or picked into
 * one path in bytes. The main button and an activated file both end in accept(), which moves to a
 * folder, leaves the dialog open when the name is empty or refused, or sets chosen_ and closes.
 * purpose_ decides whether an existing file is required or has to be confirmed.
 */
#include "common/qt/save_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <system_error>

#include "common/qt/byte_names.h"
#include "common/qt/folder_browser.h"
#include "common/qt/form_scale.h"

namespace qt_common {

namespace fs = std::filesystem;

TSaveDialog::TSaveDialog(QWidget* parent, purpose use, const QString& open_mask)
    : QDialog(parent), purpose_(use) {
  const bool saving = use == purpose::save;
  setObjectName(saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
  setWindowTitle(saving ? QStringLiteral("Save As") : QStringLiteral("Open"));
  const QString mask = saving ? QStringLiteral("*.txt") : open_mask;
  // The file list leaves room for the name below it.
  browser_ =
      new folder_browser(this, {{mask, mask}, {QStringLiteral("*.*"), QStringLiteral("*.*")}}, 233);
  browser_->files()->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* label = new QLabel(QStringLiteral("File name:"), this);
  // The file list ends at 8 + 233 = 241 reference pixels; the label at 248, the edit from 264 to
  // 285 and the filters at 292 fit below it.
  place_at(label, 224, 248);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("FileNameEdit"));
  place(name_, 224, 264, 209, 21);
  auto* save = new QPushButton(saving ? QStringLiteral("Save") : QStringLiteral("Open"), this);
  save->setObjectName(saving ? QStringLiteral("SaveButton") : QStringLiteral("OpenButton"));
  save->setDefault(true);
  place(save, 142, 328, 75, 25);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setAutoDefault(false);
  place(cancel, 224, 328, 75, 25);

  connect(save, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(browser_->files(), &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // Clearing the list, as a new folder or mask does, reports no current item; the name field
    // then keeps its text.
    if (!item) return;
    picked_shown_ = item->text();
    picked_ = folder_browser::name_of(item);
    name_->setText(picked_shown_);
  });
  connect(browser_->files(), &QListWidget::itemActivated, this, [this] { accept(); });

  setTabOrder(browser_->locations(), browser_->folders());
  setTabOrder(browser_->folders(), browser_->files());
  setTabOrder(browser_->files(), name_);
  setTabOrder(name_, browser_->filters());
  setTabOrder(browser_->filters(), save);
  setTabOrder(save, cancel);
  name_->setFocus();

  // Both hooks are set here, so accept() calls them without a test, and whatever replaces them
  // must be callable. No is the default button, so a stray Enter keeps the existing file.
  confirm_replace = [this](const QString& name) {
    return QMessageBox::question(
               this, windowTitle(),
               name + QStringLiteral(" already exists.\nDo you want to replace it?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  report_missing = [this](const QString& name) {
    QMessageBox::warning(
        this, windowTitle(),
        name + QStringLiteral("\nFile not found.\nCheck the file name and try again."));
  };
  setFixedSize(scaled(440), scaled(360));
}

void TSaveDialog::accept() {
  const QString typed = name_->text();
  if (typed.trimmed().isEmpty()) return;
  // A name picked from the list keeps its bytes, which may not be valid UTF-8.
  const QByteArray encoded = QFile::encodeName(typed);
  // A picked file with the single byte FC for "ü" is shown with "ü", yet encoding that text as
  // UTF-8 gives C3 BC, the name of a different file.
  const std::string name =
      !picked_.empty() && typed == picked_shown_
          ? picked_
          : std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
  fs::path path(name);
  if (path.is_relative()) path = browser_->folder_path() / path;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    browser_->change_folder(path);
    name_->clear();
    return;
  }
  if (purpose_ == purpose::open) {
    if (!fs::exists(path, error)) {
      report_missing(byte_names::shown(path.filename().native()));
      return;
    }
  } else {
    // The extension is added before the question, so that the question is about the final name:
    // "report" becomes "report.txt", while "a.b" stays.
    if (path.filename().native().find('.') == std::string::npos) path += ".txt";
    // symlink_status does not follow links, so a link whose target is gone counts as existing too.
    if (fs::exists(fs::symlink_status(path, error)) &&
        !confirm_replace(byte_names::shown(path.filename().native())))
      return;
  }
  chosen_ = path.native();
  QDialog::accept();
}

}  // namespace qt_common
