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

} // namespace zevo::fuzz
