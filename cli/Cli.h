#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zevo {

// What the command line takes from its environment.
struct CliEnvironment {
    std::optional<std::string> keySetting;                          // the cipher key setting's text, when set
    std::string localeId;                                           // the user's locale, e.g. "ru_RU"
    std::optional<std::chrono::system_clock::time_point> fixedTime; // for tests: the header's moment
    bool errorsToTerminal = false; // standard error is a terminal: progress bars are shown there
};

// The environment of this process: the key variable, LC_ALL / LANG and whether standard error is a
// terminal.
CliEnvironment CliEnvironmentFromProcess();

// Runs `zevo-pair` with `args` (without the program name). Returns the exit status: 0 on success, 1 when
// the input is refused (nothing written then), 2 for a usage error.
int RunZevoPair(const std::vector<std::string>& args, const CliEnvironment& environment, std::ostream& out,
                std::ostream& err);

} // namespace zevo
