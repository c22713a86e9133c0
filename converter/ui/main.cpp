// Tessmark's window program: one window over the conversion core.
#include <QApplication>

#include "converter/ui/form_host.h"
#include "converter/ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessmark"));
  tessmark::qt_form_host host;
  tessmark::TMainForm form(host);
  form.show();
  return QApplication::exec();
}
