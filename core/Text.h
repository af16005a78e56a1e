#pragma once

#include <cstddef>
#include <cstdint>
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

// The code point that starts at byte `i` of UTF-8 `text` (i < text.size()), moving `i` past it. An
// ill-formed sequence gives -1 and is passed over as one unit: its longest start that could still have
// become a character, at least one byte, as the Unicode standard recommends.
int32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t c);

bool IsValidUtf8(std::string_view text);

// The letters A to Z made small; every other byte, those of UTF-8 sequences included, stays as it is.
char AsciiLower(char c);

// Whether `text` ends in `suffix`, the letters A to Z compared without regard to case.
bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix);

#ifdef _WIN32
// The system's own texts are UTF-16: converted at that edge, a lone surrogate becoming U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif

} // namespace zevo
