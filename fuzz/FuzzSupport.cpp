/*
 * Turns fuzz input bytes into file contents, keeps the folder the targets write to, and checks the
 * properties they assert. The folder is made on the first call of ScratchFolder, shared by the
 * whole process and removed at exit. A target that writes files empties it first, so one input
 * cannot see what the one before it left. A broken property, or a file that cannot be written for
 * an unexpected reason, goes through Require, which aborts the process. The text checks work on
 * raw bytes and need no locale.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "core/Text.h"
#include "files/CipherKey.h"
#include "files/UnitPC1.h"

namespace zevo::fuzz {
namespace {

// mkdtemp overwrites the six X characters in place, so the template has to be a writable string,
// and `pattern` then holds the real name.
std::filesystem::path MakeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zevo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("zevo fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

// Runs from atexit, where an escaping exception would end the process, hence the overload that
// reports into an error code.
void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

} // namespace

std::vector<std::string> FileContentsOfInput(const uint8_t* data, std::size_t size, std::size_t maxFiles) {
    std::vector<std::string> files;
    if (size == 0) {
        return files;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Only the lowest bit counts, so 3 selects raw content just as 1 does. The raw form gives one
    // file and ignores `maxFiles`.
    if ((data[0] & 1) == RawFileMode) {
        files.emplace_back(rest);
        return files;
    }
    const CipherKey key;
    std::size_t start = 0;
    while (files.size() < maxFiles) {
        // With no separator left, find gives npos and min turns it into the end of the text, which
        // marks the last file. "a", zero, "b" gives two files; a trailing zero adds an empty one.
        const std::size_t end = std::min(rest.find(FileSeparator, start), rest.size());
        const std::string_view plain = rest.substr(start, end - start);
        files.push_back(Pc1Encipher(key.bytes(), plain, plain.size()));
        if (end == rest.size()) {
            break;
        }
        start = end + 1;
    }
    return files;
}

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = MakeScratchFolder();
    // Registered once the folder exists, so the removal runs before the path itself is destroyed.
    static const bool removedAtExit = std::atexit(RemoveScratchFolder) == 0;
    (void)removedAtExit;
    return folder;
}

// Removes the entries but keeps the folder itself, because ScratchFolder makes it only once.
void EmptyScratchFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        std::filesystem::remove_all(entry.path());
    }
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "the fuzz input could be written to a file");
}

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "zevo fuzz: property broken: %s\n", what);
        std::abort();
    }
}

// The fields are views into `text`, whose bytes must outlive them. "a&&b" cut at '&' gives "a", ""
// and "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        fields.push_back(text.substr(start, end - start));
        if (end == text.size()) {
            return fields;
        }
        start = end + 1;
    }
}

bool WriteFileIfNameFits(const std::filesystem::path& file, std::string_view bytes) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The C call leaves its reason in errno, which separates a refused name from a real failure.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        // A name longer than the file system allows, or one naming a folder made earlier.
        Require(errno == ENAMETOOLONG || errno == EISDIR, "a file of the input can be made");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors that show only when the buffer is flushed.
    Require(std::fclose(out) == 0 && written, "a file of the input can be written");
    return true;
}

bool HasControlCharacter(std::string_view text) {
    return std::ranges::any_of(text, [](char ch) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without the cast.
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Decodes each sequence to its code point and then checks the range. For D0 91 the lead gives
// 0x10, and the next byte makes it 0x10 * 64 + 0x11 = 0x411.
bool IsValidUtf8(std::string_view text) {
    std::size_t k = 0;
    while (k < text.size()) {
        const auto lead = static_cast<unsigned char>(text[k]);
        std::size_t length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++k;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            point = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            point = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            // Reached by a continuation byte in lead position, by C0 and C1, which could only
            // start overlong forms, and by F5 and above, which lie past the last code point.
            return false;
        }
        if (k + length > text.size()) {
            return false;
        }
        for (std::size_t j = 1; j < length; ++j) {
            const auto next = static_cast<unsigned char>(text[k + j]);
            if ((next & 0xc0u) != 0x80u) {
                return false;
            }
            point = (point << 6) | (next & 0x3fu);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        const uint32_t least = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        // E0 80 80 decodes to 0, below the 0x800 that three bytes need; ED A0 80 decodes to the
        // surrogate 0xD800.
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return false;
        }
        k += length;
    }
    return true;
}

// Matches inside words too, so a name such as "Fernando" counts; a caller has to rule out marks
// that came with its input.
bool HasNonFiniteMark(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) {
        ch = AsciiLower(ch);
    }
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

} // namespace zevo::fuzz
