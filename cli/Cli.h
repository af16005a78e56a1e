#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "files/UserFolders.h"

namespace zevo {

// What the command line takes from its environment.
struct CliEnvironment {
    std::optional<std::string> keySetting;                          // the cipher key setting's text, when set
    std::string localeId;                                           // the user's locale, e.g. "ru_RU"
    std::optional<std::chrono::system_clock::time_point> fixedTime; // for tests: the header's moment
    bool errorsToTerminal = false; // standard error is a terminal: progress bars are shown there
    // The folders Groups, Data and Results by the user-folder rule, made when `make` is true; unset:
    // --paths is refused and --version names no folder.
    std::function<Result<UserFolders>(bool make)> userFolders = nullptr;
};

// The environment of this process: the key variable, LC_ALL / LANG, whether standard error is a
// terminal, and the folders of the running program.
CliEnvironment CliEnvironmentFromProcess();

// Runs `zevo-pair` with `args` (without the program name). Returns the exit status: 0 on success, 1 when
// the input is refused (nothing written then), 2 for a usage error.
int RunZevoPair(const std::vector<std::string>& args, const CliEnvironment& environment, std::ostream& out,
                std::ostream& err);

} // namespace zevo
