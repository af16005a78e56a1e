/*
 * Holds one text as Windows-1251 bytes and passes it between disk, cipher and callers that want
 * lines. On reading, LoadFile normalises the line breaks, DecipherLineBuffer swaps the text for
 * its plain bytes, and Line or ReadIntegerLine picks lines out; writing goes through AppendLine,
 * EncipherLineBuffer and SaveFile. The line index is built on demand: a change of the text clears
 * indexed_, and the next Line call rebuilds it.
 */
#include "files/LineBuffer.h"

#include <charconv>

#include "core/Messages.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

std::size_t MaxPlainBytes(CipherReach reach, std::size_t oneCall) {
    return reach == CipherReach::Long ? MaxLongPlainBytes : oneCall;
}

// The largest file that one decipher pass takes whole: its letter pairs and a last odd character.
std::size_t MaxFileBytes(CipherReach reach) {
    // For one call this is 2 * 33000 + 1 = 66001. DecipherLineBuffer halves the size with integer
    // division, so a text of 66001 characters passes there too.
    return 2 * MaxPlainBytes(reach, Pc1MaxDecipherBytes) + 1;
}

std::string WithCrLfLineBreaks(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        // CR LF is tested first and its LF skipped, or it would come out as two breaks. "a\r\r\nb"
        // holds a lone CR and a CR LF and becomes "a\r\n\r\nb".
        if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (ch == '\r' || ch == '\n') {
            out += "\r\n";
        } else {
            out += ch;
        }
    }
    return out;
}

bool IsLineBreak(char ch) {
    return ch == '\r' || ch == '\n';
}

} // namespace

Status LineBuffer::LoadFile(const std::filesystem::path& path, CipherReach reach) {
    Result<std::string> bytes = ReadWholeFile(path, MaxFileBytes(reach));
    if (!bytes) {
        return bytes.error();
    }
    SetText(WithCrLfLineBreaks(bytes.value()));
    return {};
}

Status LineBuffer::SaveFile(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, text_);
}

void LineBuffer::IndexLines() const {
    if (indexed_) {
        return;
    }
    // A deciphered text may break its lines with a lone CR or a lone LF as well as with CR LF; each of
    // them ends a line. A break at the very end starts no further line.
    lineStarts_.clear();
    if (!text_.empty()) {
        lineStarts_.push_back(0);
    }
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (!IsLineBreak(text_[i])) {
            continue;
        }
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
            ++i;
        }
        // By now i stands on the last character of the break. "a\r\nb\r\n" gives the starts 0 and
        // 3; its second break ends the text and adds none.
        if (i + 1 < text_.size()) {
            lineStarts_.push_back(i + 1);
        }
    }
    indexed_ = true;
}

std::string LineBuffer::Line(int64_t k) const {
    IndexLines();
    if (k < 0 || static_cast<uint64_t>(k) >= lineStarts_.size()) {
        return {};
    }
    const std::size_t start = lineStarts_[static_cast<std::size_t>(k)];
    std::size_t end = start;
    while (end < text_.size() && !IsLineBreak(text_[end])) {
        ++end;
    }
    return Windows1251ToUtf8(std::string_view(text_).substr(start, end - start));
}

void LineBuffer::AppendLine(std::string_view utf8) {
    // No break is put in front of the new line: if the text is "x", appending "y" gives the single
    // line "xy".
    text_ += Utf8ToWindows1251(utf8);
    text_ += "\r\n";
    indexed_ = false;
}

void LineBuffer::Clear() {
    SetText({});
}

void LineBuffer::SetText(std::string bytes) {
    text_ = std::move(bytes);
    indexed_ = false;
}

Status DecipherLineBuffer(LineBuffer& buffer, const CipherKey& key, CipherReach reach) {
    const std::string& text = buffer.Text();
    if (text.size() / 2 > MaxPlainBytes(reach, Pc1MaxDecipherBytes)) {
        return Error{Tr("A text of {0} characters is too long to decipher in one call (at most {1}).",
                        text.size(), MaxFileBytes(reach))};
    }
    // The cipher has finished reading `text`, a reference into the buffer, before SetText replaces
    // it. The breaks are stored as deciphered, not normalised as in LoadFile, so IndexLines has to
    // accept all three kinds.
    buffer.SetText(Pc1Decipher(key.bytes(), text, text.size()));
    return {};
}

Status EncipherLineBuffer(LineBuffer& buffer, const CipherKey& key, CipherReach reach) {
    const std::string& text = buffer.Text();
    if (text.size() > MaxPlainBytes(reach, Pc1MaxEncipherBytes)) {
        return Error{Tr("A text of {0} bytes is too long to encipher in one call (at most {1}).", text.size(),
                        MaxPlainBytes(reach, Pc1MaxEncipherBytes))};
    }
    buffer.SetText(Pc1Encipher(key.bytes(), text, text.size()));
    return {};
}

Result<int32_t> ReadIntegerLine(const LineBuffer& buffer, int64_t k, const std::filesystem::path& file,
                                std::string_view meaning) {
    const std::string text = buffer.Line(k);
    int32_t value = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // from_chars takes exactly an optional minus sign and decimal digits: no '+', no spaces.
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    // Both tests are needed: "12x" parses as 12 but stops before the x. An empty line, which is
    // also what Line gives past the end, fails with invalid_argument.
    if (error == std::errc() && stop == end) {
        return value;
    }
    const std::string where =
        Tr("{0}, line {1} ({2}): \"{3}\"", DisplayPath(file), k, meaning, QuoteForMessage(text));
    // On overflow from_chars still stops after the digits, so "99999999999" gets the range message
    // and "99999999999x" the one below.
    if (error == std::errc::result_out_of_range && stop == end) {
        return Error{Tr("{0} is out of range (-2147483648 to 2147483647).", where)};
    }
    return Error{Tr("{0} is not an integer.", where)};
}

} // namespace zevo
