#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/CsvDialect.h"
#include "files/LineBuffer.h"

namespace zevo {

// Judgements of any panel: a list of (expert, first object, second object, outcome) with ties and pairs
// left out, at most one judgement per expert and pair. The specified analysis reads complete, tie-free
// groups of at most 15 x 15; this model is what `zevo-pair scale` reads beyond them.

inline constexpr int32_t MaxJudgedObjects = 2000;
inline constexpr int32_t MaxJudgingExperts = 20000;
inline constexpr int64_t MaxJudgementRows = 2000000;

enum class Outcome : uint8_t { First, Second, Tie };

struct Judgement {
    int32_t expert = 0;
    int32_t first = 0;
    int32_t second = 0;
    Outcome outcome = Outcome::First;

    bool operator==(const Judgement&) const = default;
};

struct JudgingExpert {
    std::string name;
    int32_t code = 1;
    std::string assessmentDate;

    bool operator==(const JudgingExpert&) const = default;
};

struct JudgementSet {
    std::vector<std::string> objectNames;
    std::vector<JudgingExpert> experts;
    std::vector<Judgement> judgements; // in the order read
};

// The characters of an answer string of the extended form: "1" the first object, "0" the second, "="
// a tie, "-" a pair not asked.
inline constexpr char TieAnswer = '=';
inline constexpr char NotAskedAnswer = '-';

// Line 6 of an answer file of the extended form (line 3 then names this program).
inline constexpr std::string_view ExtendedJudgementsLine = "judgements: 2";

// Whether an answer file's plain text in `buffer` is of the extended form: line 3 names this program
// and line 6 starts with "judgements:".
bool IsExtendedAnswerFile(const LineBuffer& buffer);

// Adds one expert's answer string over n objects in pair order (1-2, 1-3, ..., (n-1)-n). In today's form
// "1" chooses the first object and any other character the second, as the analysis reads it; in the
// extended form only "0", "1", "=" and "-" stand. The string must have n(n-1)/2 characters; a refusal
// names `source` and the expert.
Status AppendAnswerString(JudgementSet& set, int32_t expert, std::string_view answers, bool extended,
                          std::string_view source);

// The judgements of complete answer rows (a loaded group, a group data file).
Result<JudgementSet> JudgementsOfRows(std::span<const ExpertRow> rows,
                                      std::span<const std::string> objectNames, std::string_view source);

// Reads every "*Pair.cry" file of `folder` (up to 20,000 of them, sorted as Open sorts them), in either
// form, an extended one of up to 2,000 objects; the objects are those of the last file, as Open takes
// them, and every file must have as many.
Result<JudgementSet> ReadJudgementFolder(const std::filesystem::path& folder, const CipherKey& key,
                                         const LocaleServices& locale, LineBuffer& buffer);

// Reads a group data file as complete, tie-free judgements.
Result<JudgementSet> ReadJudgementDataFile(const std::filesystem::path& file, const CipherKey& key,
                                           LineBuffer& buffer);

// Refuses a set in which one expert judged one pair twice, naming the expert and the objects.
Status CheckOneJudgementPerPair(const JudgementSet& set);

// Every expert's answer string of the extended form in pair order, "-" for a pair the expert did not
// judge: experts x n(n - 1)/2 characters in all.
std::vector<std::string> AnswerStringsOf(const JudgementSet& set);

// The CSV of judgements that import reads, in `dialect` (by default UTF-8 with a byte-order mark and
// commas), CR LF, RFC 4180 quoting where a field needs it; the judgements in the set's order, "=" the
// winner of a tie, no row for a pair not judged. For a complete group it is byte for byte the CSV of its
// answer strings.
Result<std::string> JudgementSetCsvText(const JudgementSet& set, const CsvDialect& dialect = {});

// Writes that CSV to `file`, whole or not at all.
Status ExportJudgementSet(const std::filesystem::path& file, const JudgementSet& set,
                          const CsvDialect& dialect = {});

// Whether an answer string needs the extended form (holds a tie or a pair not asked).
bool NeedsExtendedForm(std::string_view answers);

} // namespace zevo
