#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/CsvDialect.h"
#include "files/Judgements.h"
#include "files/LineBuffer.h"

namespace zevo {

// Judgements as CSV, one per row, the layout paired-comparison tools of R and Python use:
// expert,code,date,first,second,winner (or эксперт,код,дата,первый,второй,победитель), where winner is
// the name of the preferred object of the two, or "=", "ничья" or "tie" for a tie. Pairs an expert did not
// judge have no row; an expert judges a pair at most once.

struct ImportedExpert {
    ExpertRow row;
    std::string fileName; // "<name>Pair.cry", " (2)" and on for a second expert of one name

    bool operator==(const ImportedExpert&) const = default;
};

struct ImportedJudgements {
    std::vector<std::string> objectNames; // in the order they first appear
    std::vector<ImportedExpert> experts;  // likewise
};

// Reads the CSV's bytes as judgements (up to 2,000 objects, 20,000 experts and 2,000,000 rows; UTF-8
// with or without a byte-order mark, or Windows-1251 when they are no valid UTF-8; comma or semicolon
// as the header shows). Every refusal names `source`, the line (the header is line 1) and the column.
Result<JudgementSet> ParseJudgementTable(std::string_view bytes, const std::filesystem::path& source,
                                         const LocaleServices& locale);

// Reads the file `csvFile` as judgements.
Result<JudgementSet> ReadJudgementCsv(const std::filesystem::path& csvFile, const LocaleServices& locale);

// The same as answer files to import: each expert's answers in pair order, of the extended form ("="
// a tie, "-" not judged) where the expert's judgements are incomplete or hold a tie. Reads the CSV's
// bytes (UTF-8 with or without a byte-order mark, or Windows-1251 when they are no
// valid UTF-8; comma or semicolon as the header shows). Every refusal names `source`, the line (the
// header is line 1) and the column.
Result<ImportedJudgements> ParseJudgementCsv(std::string_view bytes, const std::filesystem::path& source,
                                             const LocaleServices& locale);

// A folder the import may write into: missing (it is then created), or a folder without answer files.
Status CheckImportFolder(const std::filesystem::path& folder);

// Reads `csvFile` and writes one answer file per expert into `folder`; on any refusal nothing is written.
Status ImportJudgementCsv(const std::filesystem::path& csvFile, const std::filesystem::path& folder,
                          const CipherKey& key, const LocaleServices& locale, LineBuffer& buffer);

// The same for CSV bytes already read (an upload); `source` is the name messages give them. The one
// staged import that every caller goes through: the group folder appears whole or not at all.
Status ImportJudgementCsvBytes(std::string_view bytes, const std::filesystem::path& source,
                               const std::filesystem::path& folder, const CipherKey& key,
                               const LocaleServices& locale, LineBuffer& buffer);

// The CSV of a group in `dialect` (by default UTF-8 with a byte-order mark and commas), CR LF, RFC 4180
// quoting where a field needs it; the experts in the rows' order, each expert's pairs in the answer string's
// order. An answer string whose length is not n(n-1)/2 is refused. A name that Windows-1251 lacks a character
// of is refused in that encoding.
Result<std::string> JudgementCsvText(std::span<const ExpertRow> rows,
                                     std::span<const std::string> objectNames,
                                     const CsvDialect& dialect = {});

// What an import could not give back as it was, found before an export writes: an empty object or
// expert name, two objects whose names the locale's collation takes for one, two experts (name, code)
// alike. The message names them.
Status CheckExportable(std::span<const std::string> objectNames,
                       std::span<const std::pair<std::string, int32_t>> experts, const LocaleServices& locale);

// Writes that CSV to `file`, whole or not at all. A group that the import could not give back as it is
// is refused with a message naming what is wrong: an empty object or expert name, two objects whose
// names the locale's collation takes for one, two experts of one name and code.
Status ExportJudgementCsv(const std::filesystem::path& file, std::span<const ExpertRow> rows,
                          std::span<const std::string> objectNames, const LocaleServices& locale,
                          const CsvDialect& dialect = {});

} // namespace zevo
