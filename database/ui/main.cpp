// lorvan-gui: Lorvan's window over the relation table.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <string_view>

#include "database/table.h"
#include "database/ui/start.h"
#include "database/ui/text_encoding.h"

int main(int argc, char** argv) {
  // The usage needs no screen.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::printf("%s\n", lorvan::ui::gui_usage);
      return 0;
    }
  }
  QApplication app(argc, argv);
  // The application name only: a display name would be appended to every caption.
  QApplication::setApplicationName(QStringLiteral("Lorvan"));

  // QApplication has taken out its own options; the rest stay bytes, as file names are.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lorvan::ui::gui_arguments options = lorvan::ui::parse_gui_arguments(args);
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return 2;
  }

  std::unique_ptr<lorvan::ui::lorvan_program> program;
  try {
    program = lorvan::ui::start_lorvan(lorvan::resolve_database_path(options.database));
  } catch (const std::exception& error) {
    // A table in use or of the wrong shape: say why, then end.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lorvan"),
                    lorvan::ui::decode_field(error.what()), QMessageBox::Ok);
    box.exec();
    return 1;
  }
  lorvan::ui::TMainForm& form = *program->main_form;
  if (const QScreen* screen = form.screen())
    form.move(screen->availableGeometry().center() - form.frameGeometry().center() + form.pos());
  form.show();
  return QApplication::exec();
}
