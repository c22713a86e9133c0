// Program start of the window front end: the command line, the table and the windows.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/lorvan_state.h"
#include "database/ui/main_form.h"

namespace lorvan::ui {

// `--db PATH` (or `--db=PATH`) names the database; `--help` asks for the usage line;
// nothing else is accepted.
struct gui_arguments {
  std::optional<std::string> database;
  bool help = false;
  std::string error;  // set when the arguments are not understood
};
gui_arguments parse_gui_arguments(const std::vector<std::string>& args);

// The usage line of lorvan-gui.
inline constexpr const char* gui_usage =
    "usage: lorvan-gui [--db PATH]\n"
    "Opens the relation table at PATH, else at $LORVAN_DB, else at\n"
    "$XDG_DATA_HOME/lorvan/Lorvan.db (~/.local/share/lorvan/Lorvan.db).";

// The running program: the state outlives the windows that show it.
struct lorvan_program {
  lorvan_state state;
  std::unique_ptr<TMainForm> main_form;
};

// Opens the table (throws table_error when it cannot), creates the main window with the
// About box and the import dialog, fills the search lists and shows the first record.
std::unique_ptr<lorvan_program> start_lorvan(const std::filesystem::path& database,
                                             lorvan_ui* messages = nullptr,
                                             file_chooser* chooser = nullptr);

}  // namespace lorvan::ui
