/*
 * Parses the command line into gui_arguments, reporting misuse through the error field, and builds
 * the program in order: table, main form, FormCreate().
 */
#include "database/ui/start.h"

namespace lorvan::ui {

gui_arguments parse_gui_arguments(const std::vector<std::string>& args) {
  gui_arguments result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--db" && i + 1 < args.size()) {
      // Takes the next argument whatever it looks like; a later --db replaces an earlier one.
      result.database = args[++i];
    } else if (arg.rfind("--db=", 0) == 0 && arg.size() > 5) {
      result.database = arg.substr(5);
    } else {
      // A trailing --db without a path, or a bare "--db=", also ends here.
      result.error = gui_usage;
      return result;
    }
  }
  if (result.error.empty() && !result.help) {
    if (std::string why = database_path_usage_error(result.database); !why.empty())
      result.error = why + "\n" + gui_usage;
  }
  return result;
}

std::unique_ptr<lorvan_program> start_lorvan(const std::filesystem::path& database,
                                             lorvan_ui* messages, file_chooser* chooser) {
  auto program = std::make_unique<lorvan_program>();
  // A table_error thrown here leaves before the main form is made.
  program->state.table = std::make_unique<relation_table>(database);
  program->main_form = std::make_unique<TMainForm>(program->state, messages, chooser);
  program->main_form->FormCreate();
  return program;
}

}  // namespace lorvan::ui
