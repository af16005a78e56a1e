/*
 * Turns expert rows, folders of answer files and group data files into one JudgementSet, and turns
 * such a set back into answer strings or CSV text. All three readers end in AppendAnswerString,
 * which expands one character per pair into records that point to experts and objects by index.
 * The expert and the right number of object names must therefore be in the set before its answers
 * are appended. Refusals come back as errors in place of the set, so a partly filled set never
 * reaches a reader's caller.
 */
#include "files/Judgements.h"

#include <algorithm>
#include <tuple>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/AnswerFiles.h"
#include "files/AnswerFileLayout.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"

namespace zevo {
namespace {

constexpr std::string_view ProgramPrefix = "ZEVO-Pair ";
constexpr std::string_view JudgementsPrefix = "judgements:";

std::string Quoted(std::string_view text) {
    return "\"" + QuoteForMessage(text) + "\"";
}

// The characters of a UTF-8 string, each as its bytes.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> chars;
    chars.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        std::size_t end = k + 1;
        // Bytes of the form 10xxxxxx continue a character, so they stay with the byte before them.
        // Answers are thus counted in characters, and a wrong one is quoted whole in the message.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        chars.push_back(text.substr(k, end - k));
        k = end;
    }
    return chars;
}

int64_t PairCount(int64_t n) {
    return n * (n - 1) / 2;
}

} // namespace

// Only the start of the form line is compared, so a file with another "judgements:" form still
// counts as extended and ReadJudgementFolder can refuse it by name instead of taking it for a
// plain file.
bool IsExtendedAnswerFile(const LineBuffer& buffer) {
    return buffer.Line(AnswerProgramLine).starts_with(ProgramPrefix) &&
           buffer.Line(AnswerFormLine).starts_with(JudgementsPrefix);
}

bool NeedsExtendedForm(std::string_view answers) {
    return answers.find_first_of("=-") != std::string_view::npos;
}

// Needs `expert` to be a valid index and objectNames to have its final size, which fixes the
// expected length. A wrong length is refused before anything is appended; a wrong character is
// found midway and leaves the earlier judgements in `set`, so callers must drop the set on error.
Status AppendAnswerString(JudgementSet& set, int32_t expert, std::string_view answers, bool extended,
                          std::string_view source) {
    const auto n = static_cast<int64_t>(set.objectNames.size());
    const std::vector<std::string_view> chars = Characters(answers);
    const std::string& name = set.experts[static_cast<std::size_t>(expert)].name;
    // This check is what keeps chars[k] below in range: 4 objects need exactly 6 characters.
    if (static_cast<int64_t>(chars.size()) != PairCount(n)) {
        return Error{Tr("{0}: the answers of {1} have {2} characters; the group's {3} objects need {4}.",
                        source, Quoted(name), chars.size(), n, PairCount(n))};
    }
    std::size_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        // k advances in the loop header so that it also moves past a pair skipped by `continue`.
        // With 4 objects, k = 3 is the pair 1-2, after 0-1, 0-2 and 0-3.
        for (int32_t j = i + 1; j < n; ++j, ++k) {
            const std::string_view c = chars[k];
            // Stands for "0" in both forms; the plain form also takes any character other than "1"
            // this way.
            Outcome outcome = Outcome::Second;
            if (c == "1") {
                outcome = Outcome::First;
            } else if (extended && c == "=") {
                outcome = Outcome::Tie;
            } else if (extended && c == "-") {
                // A pair not asked gets no record; its absence from the set is the only trace.
                continue;
            } else if (extended && c != "0") {
                return Error{Tr("{0}: answer {1} of {2} is {3}; an answer is \"1\", \"0\", \"=\" (a tie) or "
                                "\"-\" (not asked).",
                                source, k + 1, Quoted(name), Quoted(c))};
            }
            set.judgements.push_back(Judgement{expert, i, j, outcome});
        }
    }
    return {};
}

Result<JudgementSet> JudgementsOfRows(std::span<const ExpertRow> rows,
                                      std::span<const std::string> objectNames, std::string_view source) {
    JudgementSet set;
    set.objectNames.assign(objectNames.begin(), objectNames.end());
    for (const ExpertRow& row : rows) {
        set.experts.push_back(JudgingExpert{row.name, row.code, row.assessmentDate});
        const auto expert = static_cast<int32_t>(set.experts.size() - 1);
        if (Status added = AppendAnswerString(set, expert, row.answers, false, source); !added) {
            return added.error();
        }
    }
    return set;
}

Result<JudgementSet> ReadJudgementFolder(const std::filesystem::path& folder, const CipherKey& key,
                                         const LocaleServices& locale, LineBuffer& buffer) {
    Result<std::vector<std::filesystem::path>> files = ListAnswerFiles(folder, locale, MaxJudgingExperts);
    if (!files) {
        return files.error();
    }
    // The objects are the last file's, as Open takes them. Each file's answers become judgements as it
    // is read (an answer string of 2,000 objects has two million characters, mostly "-"), over the
    // file's own count of objects, which must then be the last file's.
    std::vector<int32_t> counts;
    JudgementSet set;
    for (const std::filesystem::path& file : files.value()) {
        if (Status loaded = LoadAnswerText(buffer, file, key); !loaded) {
            return loaded.error();
        }
        const bool extended = IsExtendedAnswerFile(buffer);
        if (extended && buffer.Line(AnswerFormLine) != ExtendedJudgementsLine) {
            return Error{Tr("{0}, line 6: {1} is no form of judgements this program reads; it reads \"{2}\".",
                            DisplayPath(file), Quoted(buffer.Line(AnswerFormLine)),
                            ExtendedJudgementsLine)};
        }
        const Result<int32_t> n = ReadIntegerLine(buffer, AnswerObjectCountLine, file, Tr("the number of objects"));
        if (!n) {
            return n.error();
        }
        // The limit depends on the form, so the form has to be settled before the count is judged.
        const int32_t limit = extended ? MaxJudgedObjects : MaxObjects;
        if (n.value() < 2 || n.value() > limit) {
            return Error{Tr("{0}, line {1} (the number of objects): \"{2}\" is not between 2 and {3}.",
                            DisplayPath(file), AnswerObjectCountLine, QuoteForMessage(buffer.Line(AnswerObjectCountLine)),
                            limit)};
        }
        const Result<int32_t> code = ReadIntegerLine(buffer, AnswerCodeLine, file, Tr("the expert's code"));
        if (!code) {
            return code.error();
        }
        set.experts.push_back(JudgingExpert{buffer.Line(AnswerNameLine), code.value(), buffer.Line(AnswerDateLine)});
        counts.push_back(n.value());
        // Empty names hold the places for now, because AppendAnswerString takes the number of
        // objects from this vector's size.
        set.objectNames.assign(static_cast<std::size_t>(n.value()), std::string());
        // The answer string is on the line right after the n object names.
        if (Status added = AppendAnswerString(set, static_cast<int32_t>(set.experts.size() - 1),
                                              buffer.Line(AnswerFirstObjectLine + n.value()), extended,
                                              DisplayPath(file));
            !added) {
            return added.error();
        }
        // Comparing addresses finds the last file only because the loop binds by reference to the
        // elements of the same vector. The names must be copied here, while the buffer still holds
        // that file.
        if (&file == &files->back()) {
            for (int64_t k = 0; k < n.value(); ++k) {
                set.objectNames[static_cast<std::size_t>(k)] = buffer.Line(AnswerFirstObjectLine + k);
            }
        }
    }
    // The count to compare with is known only after the last file. counts and set.experts grow
    // together, so e names the same expert in both. With no files the body never runs, and
    // counts.back() is not called on an empty vector.
    for (std::size_t e = 0; e < counts.size(); ++e) {
        if (counts[e] != counts.back()) {
            return Error{Tr("{0}: {1} holds {2} objects, the group's last answer file {3} ({4}).",
                            DisplayPath(files.value()[e]), Quoted(set.experts[e].name), counts[e],
                            counts.back(), DisplayPath(files.value().back()))};
        }
    }
    return set;
}

Result<JudgementSet> ReadJudgementDataFile(const std::filesystem::path& file, const CipherKey& key,
                                           LineBuffer& buffer) {
    GroupDataContents contents;
    if (Status read = ReadGroupDataFile(buffer, file, key, contents); !read) {
        return read.error();
    }
    return JudgementsOfRows(contents.rows, contents.objectNames, DisplayPath(file));
}

// Sorts indices rather than the judgements, so the set keeps its order, then compares neighbours.
// The key puts the smaller object first, so 2-5 and 5-2 by one expert count as the same pair.
Status CheckOneJudgementPerPair(const JudgementSet& set) {
    std::vector<std::size_t> order(set.judgements.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    auto key = [&](std::size_t k) {
        const Judgement& j = set.judgements[k];
        return std::tuple(j.expert, std::min(j.first, j.second), std::max(j.first, j.second));
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (key(order[k]) == key(order[k - 1])) {
            const Judgement& j = set.judgements[order[k]];
            const JudgingExpert& expert = set.experts[static_cast<std::size_t>(j.expert)];
            return Error{Tr("{0} (code {1}) judged the pair {2} and {3} twice.", Quoted(expert.name),
                            expert.code, Quoted(set.objectNames[static_cast<std::size_t>(j.first)]),
                            Quoted(set.objectNames[static_cast<std::size_t>(j.second)]))};
        }
    }
    return {};
}

// The inverse of AppendAnswerString: strings start as all not asked, and each judgement fills its
// place. Relies on two different objects per judgement; if a pair occurs twice, the later record
// wins, which CheckOneJudgementPerPair can rule out beforehand.
std::vector<std::string> AnswerStringsOf(const JudgementSet& set) {
    const auto n = static_cast<int64_t>(set.objectNames.size());
    std::vector<std::string> strings(set.experts.size(),
                                     std::string(static_cast<std::size_t>(PairCount(n)), NotAskedAnswer));
    for (const Judgement& j : set.judgements) {
        const int64_t a = std::min(j.first, j.second);
        const int64_t b = std::max(j.first, j.second);
        // Pairs (a, b) in order 0-1, 0-2, ..., so (a, b) comes after the a rows before it.
        const int64_t index = a * n - a * (a + 1) / 2 + (b - a - 1);
        char c = TieAnswer;
        if (j.outcome != Outcome::Tie) {
            const bool firstWins = j.outcome == Outcome::First;
            // The string tells whether the smaller index won, whatever the order in the record.
            // For first = 3, second = 1 and Outcome::First, object 3 won, so the result is false
            // and the character '0'.
            const bool smallerWins = (j.first < j.second) == firstWins;
            c = smallerWins ? '1' : '0';
        }
        strings[static_cast<std::size_t>(j.expert)][static_cast<std::size_t>(index)] = c;
    }
    return strings;
}

Result<std::string> JudgementSetCsvText(const JudgementSet& set, const CsvDialect& dialect) {
    const char sep = dialect.separator;
    std::vector<std::string> experts;
    experts.reserve(set.experts.size());
    for (const JudgingExpert& e : set.experts) {
        // Quoted once per expert, since the same fields start each of that expert's rows; the
        // closing separator lets the first object follow directly.
        experts.push_back(CsvField(e.name, sep) + sep + std::to_string(e.code) + sep +
                          CsvField(e.assessmentDate, sep) + sep);
    }
    std::vector<std::string> objects;
    objects.reserve(set.objectNames.size());
    for (const std::string& name : set.objectNames) {
        objects.push_back(CsvField(name, sep));
    }
    std::string text = "expert,code,date,first,second,winner\r\n";
    // Must run before any row is added: the header words hold no commas, but names in later rows
    // may.
    std::replace(text.begin(), text.end(), ',', sep);
    for (const Judgement& j : set.judgements) {
        const std::string& first = objects[static_cast<std::size_t>(j.first)];
        const std::string& second = objects[static_cast<std::size_t>(j.second)];
        // The winner repeats the already quoted field, so it matches the first or second column
        // exactly.
        const std::string winner = j.outcome == Outcome::Tie     ? "="
                                   : j.outcome == Outcome::First ? first
                                                                 : second;
        text += experts[static_cast<std::size_t>(j.expert)] + first + sep + second + sep + winner + "\r\n";
    }
    return EncodeCsv(text, dialect.encoding);
}

Status ExportJudgementSet(const std::filesystem::path& file, const JudgementSet& set,
                          const CsvDialect& dialect) {
    // The whole text is built before the file is touched, so a refused encoding writes nothing.
    // The path is added to the message here because the text builder does not know it.
    Result<std::string> text = JudgementSetCsvText(set, dialect);
    if (!text) {
        return Error{Tr("Cannot export to {0}: {1}", DisplayPath(file), text.error().message)};
    }
    return WriteFileAtomically(file, text.value());
}

} // namespace zevo
