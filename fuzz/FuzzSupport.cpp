#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "files/CipherKey.h"
#include "files/UnitPC1.h"

namespace zevo::fuzz {
namespace {

std::filesystem::path MakeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zevo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("zevo fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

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
    if ((data[0] & 1) == RawFileMode) {
        files.emplace_back(rest);
        return files;
    }
    const CipherKey key;
    std::size_t start = 0;
    while (files.size() < maxFiles) {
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

} // namespace zevo::fuzz
