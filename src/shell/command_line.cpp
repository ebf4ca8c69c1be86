/*
 * Decides what the one command-line argument means and carries it out. ClassifyArgument maps the
 * text, plus whether it names an existing file, to an action. ProcessCommandLine sends loads
 * through RunCommand, as a menu command would, and returns an exit code only for Quit or Refuse.
 */
#include "shell/command_line.h"

#include <filesystem>
#include <system_error>

#include "shell/commands.h"
#include "shell/data_commands.h"
#include "shell/program_files.h"
#include "shell/reporting.h"

namespace {

bool NamesExistingFile(const std::string& name) {
    std::error_code ignored;
    // The error_code overload makes a failed check return false instead of throwing.
    return std::filesystem::is_regular_file(name, ignored);
}

// The name with the working folder before it unless it starts at the root: the load keeps the
// file's folder for the Load dialog, which would read a bare relative name against another one.
std::string FromWorkingFolder(const std::string& name) {
    // Called only for LoadFile, which an empty argument never gets, so front() has a character.
    if (name.front() == '/') return name;
    const std::string folder = WorkingFolder();
    return folder.empty() ? name : folder + name;
}

}  // namespace

CommandLineAction ClassifyArgument(std::string_view argument, bool namesExistingFile) {
    if (argument.empty()) return CommandLineAction::Ignore;
    // "data.txt" loads, and so does any '/' name that is an existing file.
    if (argument.front() != '/' || namesExistingFile) return CommandLineAction::LoadFile;
    // "/home/x.dat" holds a second '/' at index 5 and loads even when missing; "/M" is too short
    // to count.
    if (argument.size() > 2 && argument.find('/', 1) != std::string_view::npos) return CommandLineAction::LoadFile;
    // Ignores "/" alone and ensures argument[1] exists for the switch.
    if (argument.size() == 1) return CommandLineAction::Ignore;
    switch (argument[1]) {
        case '@': return CommandLineAction::Quit;
        case 'M':
        case 'm': return CommandLineAction::LoadClipboard;
        default: return CommandLineAction::Refuse;
    }
}

std::optional<int> ProcessCommandLine(const std::string& argument) {
    switch (ClassifyArgument(argument, NamesExistingFile(argument))) {
        case CommandLineAction::Ignore:
            break;
        case CommandLineAction::LoadFile: {
            const std::string fileName = FromWorkingFolder(argument);
            // fileName is captured by value because RunCommand may put the load off until later.
            RunCommand([fileName] { CmdLoadInputFile(fileName); });
            break;
        }
        case CommandLineAction::LoadClipboard:
            RunCommand([] { CmdLoadFromClipboard(); });
            break;
        case CommandLineAction::Quit:
            return 0;
        case CommandLineAction::Refuse:
            ShowError("The current version of TESK does not support this command line option");
            ShowError("Invalid command line option");
            return 1;
    }
    // No exit code: the program goes on into the event loop.
    return std::nullopt;
}
