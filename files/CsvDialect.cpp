/*
 * Settles what differs between CSV readers: the separator, the encoding, the quoting of a field
 * and the final bytes. Fields are quoted while the text is still UTF-8, and the finished text is
 * encoded once, since a byte-order mark belongs only at its very start.
 */
#include "files/CsvDialect.h"

#include <algorithm>

#include "core/Messages.h"
#include "core/Text.h"
#include "core/Windows1251.h"

namespace zevo {

CsvDialect CsvDialectForListSeparator(char listSeparator) {
    if (listSeparator == ';') {
        return CsvDialect{';', CsvEncoding::Windows1251};
    }
    return CsvDialect{};
}

Result<char> ParseCsvSeparator(std::string_view text) {
    if (text == "," || text == ";") {
        return text[0];
    }
    return Error{Tr("the separator \"{0}\" is not \";\" or \",\"", QuoteForMessage(text))};
}

Result<CsvEncoding> ParseCsvEncoding(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), AsciiLower);
    if (lower == "utf-8" || lower == "utf8") {
        return CsvEncoding::Utf8;
    }
    if (lower == "windows-1251" || lower == "cp1251") {
        return CsvEncoding::Windows1251;
    }
    return Error{Tr("the encoding \"{0}\" is not utf-8 or windows-1251", QuoteForMessage(text))};
}

// Quotes inside a quoted field are doubled: with ";" as separator, a"b;c becomes "a""b;c", while
// a,b stays bare.
std::string CsvField(std::string_view text, char separator) {
    if (text.find_first_of("\"\r\n") == std::string_view::npos &&
        text.find(separator) == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char ch : text) {
        if (ch == '"') {
            quoted += '"';
        }
        quoted += ch;
    }
    return quoted + "\"";
}

Result<std::string> EncodeCsv(std::string_view utf8, CsvEncoding encoding, bool byteOrderMark) {
    if (encoding == CsvEncoding::Utf8) {
        return (byteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(utf8);
    }
    // Goes one code point at a time, so the first character that does not fit can be traced to its
    // field before anything is converted.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        NextCodePoint(utf8, i);
        const std::string_view character = utf8.substr(start, i - start);
        if (!FitsWindows1251(character)) {
            // The field it stands in, for the message.
            const std::size_t from = utf8.find_last_of(",;\n", start);
            const std::size_t to = utf8.find_first_of(",;\r\n", i);
            // Both separators end the excerpt because the one in use is not known here. In
            // "a;Ω1;b" it is "Ω1"; with no delimiter after it, npos takes the rest.
            const std::size_t begin = from == std::string_view::npos ? 0 : from + 1;
            return Error{
                Tr("\"{0}\" has a character that Windows-1251 lacks; write UTF-8 instead",
                   QuoteForMessage(utf8.substr(begin, to == std::string_view::npos ? to : to - begin)))};
        }
    }
    return Utf8ToWindows1251(utf8);
}

} // namespace zevo
