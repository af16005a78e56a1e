#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo {

// How every command ends: its exit status, a refusal on standard error, and its output written whole.
inline constexpr int CommandSucceeded = 0;
inline constexpr int CommandRefused = 1;

// "zevo-pair: <message>" on `err`; returns CommandRefused.
int RefuseCommand(std::ostream& err, const Error& error);

// `fileBytes` into the file `output` (whole or not at all) when one is given, else `stdoutBytes` onto
// `out`; CommandSucceeded, or CommandRefused with the message on `err`.
int EmitCommandOutput(const std::string* output, std::string_view fileBytes, std::string_view stdoutBytes,
                      std::ostream& out, std::ostream& err);

} // namespace zevo
