#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zevo {

// Texts inside the program are UTF-8; a "character" is one Unicode code point, which is one byte of the
// Windows-1251 text that the files and the report widths are measured in.

std::size_t CharCount(std::string_view text);

// The first `count` characters of `text` (the whole text when it is shorter).
std::string_view FirstChars(std::string_view text, std::size_t count);

// A text fit to be quoted in a message: control characters become '?', and a long text is cut to
// `maxChars` characters followed by "...".
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = 40);

} // namespace zevo
