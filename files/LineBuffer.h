#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "files/CipherKey.h"

namespace zevo {

// How far one pass of the cipher reaches. The files of the specified forms fit one call (16500 plain
// bytes to encipher, 33000 to decipher, a file of at most 66001 characters). An answer file of the
// extended form, of up to 2,000 objects, may run past that: its text goes through the cipher byte by
// byte as within one call, up to MaxLongPlainBytes.
enum class CipherReach { OneCall, Long };
inline constexpr std::size_t MaxLongPlainBytes = 8 * 1024 * 1024;

// The one text buffer through which every file is loaded, deciphered, enciphered and saved. It holds
// Windows-1251 bytes, seen whole or as lines numbered from 0; lines go in and out as UTF-8.
class LineBuffer {
public:
    // The text becomes the file's whole content, every lone CR and lone LF turned into CR LF. A file larger
    // than one decipher call takes (66001 bytes; for the long reach twice MaxLongPlainBytes and one) is
    // refused, as is anything that is no readable file; the text is then unchanged.
    Status LoadFile(const std::filesystem::path& path, CipherReach reach = CipherReach::OneCall);
    // The file gets the text byte for byte, written whole or not at all.
    Status SaveFile(const std::filesystem::path& path) const;

    // Line k without its line break; a line past the last one (or a negative k) is empty. CR LF, a lone CR
    // and a lone LF each end a line, since a deciphered text may hold any of them.
    std::string Line(int64_t k) const;
    // Adds the line followed by CR LF.
    void AppendLine(std::string_view utf8);
    void Clear();

    const std::string& Text() const { return text_; }
    void SetText(std::string bytes);

private:
    void IndexLines() const;

    std::string text_;
    mutable std::vector<std::size_t> lineStarts_;
    mutable bool indexed_ = false;
};

// The whole text goes through the decipher; the text becomes the plain bytes. A text longer than the
// reach is refused.
Status DecipherLineBuffer(LineBuffer& buffer, const CipherKey& key, CipherReach reach = CipherReach::OneCall);

// The whole text goes through the encipher; the text becomes one line of letters without a line break.
// A text longer than the reach is refused.
Status EncipherLineBuffer(LineBuffer& buffer, const CipherKey& key, CipherReach reach = CipherReach::OneCall);

// Reads line k as an integer: an optional minus sign and decimal digits that fit 32 bits. Anything else
// is refused with a message that quotes the text and names the file, the line and what it should hold.
Result<int32_t> ReadIntegerLine(const LineBuffer& buffer, int64_t k, const std::filesystem::path& file,
                                std::string_view meaning);

} // namespace zevo
