#pragma once

#include <string>
#include <string_view>

namespace zevo {

// The byte edge: files and the cipher work on Windows-1251 bytes, everything else on UTF-8.

std::string Windows1251ToUtf8(std::string_view bytes);

// A character that Windows-1251 lacks becomes "?".
std::string Utf8ToWindows1251(std::string_view utf8);

// True when every character of `utf8` exists in Windows-1251.
bool FitsWindows1251(std::string_view utf8);

} // namespace zevo
