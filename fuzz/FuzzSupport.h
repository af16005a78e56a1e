#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::fuzz {

// How a fuzz input for a file reader becomes files. The first byte chooses: an even byte means the rest
// is plain text, enciphered with the built-in key before it is written (so the fuzzer works on the lines
// the reader sees); an odd byte means the rest is the file's content as it stands. A plain text may hold
// several files separated by zero bytes, which no deciphered text contains.
inline constexpr char PlainTextMode = 0;
inline constexpr char RawFileMode = 1;
inline constexpr char FileSeparator = '\0';

// The file contents an input stands for; `maxFiles` caps how many a plain text yields.
std::vector<std::string> FileContentsOfInput(const uint8_t* data, std::size_t size, std::size_t maxFiles);

// A folder of this process below the temporary folder, emptied on every call and removed at exit.
const std::filesystem::path& ScratchFolder();
void EmptyScratchFolder();

void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// Stops the run with a message when a property does not hold; libFuzzer reports it as a crash.
void Require(bool holds, const char* what);

// `text` cut at every `separator`: n separators give n + 1 fields, an empty text one empty field.
std::vector<std::string_view> Split(std::string_view text, char separator);

// Writes a file whose name came from the input. Names the file system refuses (too long, "." or "..")
// are left out, which the caller sees as a missing file; anything else that fails stops the run.
bool WriteFileIfNameFits(const std::filesystem::path& file, std::string_view bytes);

// Whether `text` holds a control character (C0 or DEL), the bytes that must never reach a terminal or
// split a line.
bool HasControlCharacter(std::string_view text);

bool IsValidUtf8(std::string_view text);

// Whether `text` holds "nan" or "inf" in any case: the marks a non-finite number leaves in print.
bool HasNonFiniteMark(std::string_view text);

} // namespace zevo::fuzz
