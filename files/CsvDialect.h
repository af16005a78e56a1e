#pragma once

#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo {

// How a CSV file is written: the field separator and the encoding. The default (commas, UTF-8 with a
// byte-order mark) is what scripts and most spreadsheets read; a spreadsheet under a Russian locale,
// whose list separator is ";", opens semicolons in Windows-1251 as it is.
enum class CsvEncoding { Utf8, Windows1251 };

struct CsvDialect {
    char separator = ',';
    CsvEncoding encoding = CsvEncoding::Utf8;
};

// The dialect a spreadsheet of the user's locale expects: ";" and Windows-1251 where the list separator
// is ";" (the locales that write decimals with a comma), the default otherwise.
CsvDialect CsvDialectForListSeparator(char listSeparator);

// The values of --separator (";" or ",") and --encoding ("utf-8" or "windows-1251", any case, also
// "utf8" and "cp1251"); anything else is refused with a message quoting it.
Result<char> ParseCsvSeparator(std::string_view text);
Result<CsvEncoding> ParseCsvEncoding(std::string_view text);

// `text` as one field: quoted (RFC 4180) when it holds the separator, a quote or a line break.
std::string CsvField(std::string_view text, char separator);

// The bytes of a UTF-8 CSV text in `encoding`: UTF-8 behind a byte-order mark, or Windows-1251, which
// refuses a text with a character it lacks (quoted in the message) rather than write it as "?".
Result<std::string> EncodeCsv(std::string_view utf8, CsvEncoding encoding, bool byteOrderMark = true);

} // namespace zevo
