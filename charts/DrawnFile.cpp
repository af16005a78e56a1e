/*
 * Checks a drawing program's output by its structure alone, without decoding a pixel or a page.
 * IsWholeDrawnFile picks the check by the output asked for: the PNG check walks the chunks from
 * the front to the end, while the PDF check starts at the tail and follows the offset written
 * there back into the file. Both only read the view they are given, and answer false as soon as
 * one rule fails.
 */
#include "charts/DrawnFile.h"

#include <cstdint>
#include <string>

#include <zlib.h>

namespace zevo {
namespace {

constexpr std::string_view PngSignature = "\x89PNG\r\n\x1a\n";

// The caller must have four bytes at `at`. Going through unsigned char keeps a byte such as 0x89
// from turning negative before the shift. Bytes 00 00 00 0D give 13.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

bool IsWholePng(std::string_view bytes) {
    if (!bytes.starts_with(PngSignature)) {
        return false;
    }
    std::size_t at = PngSignature.size();
    bool first = true;
    // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. `at` never passes the
    // end, so the subtraction cannot wrap.
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = BigEndian32(bytes, at);
        // The format caps a chunk at 2^31 - 1 bytes.
        if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length) {
            return false;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        // The CRC covers type and data but not the length, hence length + 4 bytes from the type
        // on.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(length + 4));
        if (crc != BigEndian32(bytes, at + 8 + length) || (first && type != "IHDR")) {
            return false;
        }
        first = false;
        at += 12 + length;
        if (type == "IEND") {
            return length == 0 && at == bytes.size();
        }
    }
    return false;
}

bool IsWholePdf(std::string_view bytes) {
    if (!bytes.starts_with("%PDF-")) {
        return false;
    }
    std::string_view end = bytes;
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' ')) {
        end.remove_suffix(1);
    }
    if (!end.ends_with("%%EOF")) {
        return false;
    }
    end.remove_suffix(5);
    // `end` was trimmed only at its back, so this position is also an offset into `bytes`. The
    // last "startxref" counts, since an updated PDF may hold earlier ones.
    const std::size_t startxref = end.rfind("startxref");
    if (startxref == std::string_view::npos) {
        return false;
    }
    std::string_view number = end.substr(startxref + 9);
    while (!number.empty() && (number.front() == '\n' || number.front() == '\r' || number.front() == ' ')) {
        number.remove_prefix(1);
    }
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r' || number.back() == ' ')) {
        number.remove_suffix(1);
    }
    // std::stoull throws on text without digits or on overflow; digits only, at most 12, rule out
    // both.
    if (number.empty() || number.size() > 12 ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const std::size_t offset = std::stoull(std::string(number));
    if (offset >= startxref) {
        return false;
    }
    const std::string_view table = bytes.substr(offset, startxref - offset);
    if (table.starts_with("xref")) {
        return table.find("trailer") != std::string_view::npos;
    }
    // A cross-reference stream: "N G obj".
    const std::size_t digits = table.find_first_not_of("0123456789");
    // The table must open with a digit and go on with something else: "12 0 obj" gives digits = 2,
    // while 0 means no leading number.
    return digits != 0 && digits != std::string_view::npos && table.find(" obj") != std::string_view::npos;
}

} // namespace

bool IsWholeDrawnFile(std::string_view bytes, RenderJob::Output output) {
    return output == RenderJob::Output::Png ? IsWholePng(bytes) : IsWholePdf(bytes);
}

} // namespace zevo
