/*
 * Turns a CSV of single judgements into a group and a group back into such a CSV. On the way in,
 * ParseJudgementTable decodes the bytes, Parser takes records from CsvReader and gathers a
 * JudgementSet, ImportedOf makes one answer file per expert, and ImportJudgementCsvBytes enciphers
 * them all before the folder is written. On the way out, JudgementCsvText writes a row per expert
 * and pair, and ExportJudgementCsv parses that text again before it saves. Parser remembers the
 * objects, experts and pairs of earlier rows, so the header comes first and a row is judged
 * against those before it.
 */
#include "files/JudgementCsv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/AnalysisState.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/StagedFolder.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view Bom = "\xEF\xBB\xBF";
// A CSV larger than this is no set of at most 2,000,000 judgements with sensible names.
constexpr std::size_t MaxCsvBytes = 512 * 1024 * 1024;
// Counts answers and not bytes of the CSV. An expert costs one answer for each pair of objects
// however few rows they have: 4950 with 100 objects.
constexpr int64_t MaxImportAnswers = 512 * 1024 * 1024;

// The values index both header tables and Parser::index_, so the enumerators and the tables must
// keep one order, and ColumnCount must stay last because it sizes them.
enum Column { ExpertColumn, CodeColumn, DateColumn, FirstColumn, SecondColumn, WinnerColumn, ColumnCount };

constexpr std::array<std::string_view, ColumnCount> EnglishHeaders = {"expert", "code",   "date",
                                                                      "first",  "second", "winner"};
constexpr std::array<std::string_view, ColumnCount> RussianHeaders = {"эксперт", "код",    "дата",
                                                                      "первый",  "второй", "победитель"};

// The header's text as compared: spaces around it dropped, Latin and Russian capitals made small.
std::string HeaderKey(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // These letters take two bytes in UTF-8, led by 0xD0 or 0xD1. А to П keep the lead and
        // gain 0x20. The small р to я lie under 0xD1, so Р to Я change the lead and lose 0x20: Р
        // is D0 A0 and becomes р, D1 80.
        if (b == 0xD0 && i + 1 < text.size()) {
            const auto c = static_cast<unsigned char>(text[++i]);
            if (c >= 0x90 && c <= 0x9F) { // А to П
                key += '\xD0';
                key += static_cast<char>(c + 0x20);
            } else if (c >= 0xA0 && c <= 0xAF) { // Р to Я
                key += '\xD1';
                key += static_cast<char>(c - 0x20);
            } else if (c == 0x81) { // Ё
                key += "\xD1\x91";
            } else {
                // Letters that are small already, such as а to п, go through unchanged. Their
                // second byte was consumed by the ++i above, so it has to be put out here.
                key += '\xD0';
                key += static_cast<char>(c);
            }
        } else {
            key += AsciiLower(text[i]);
        }
    }
    return key;
}

// Parser::Run hands the same Record to each call of Next, which clears it, so a reference into
// `fields` must not outlive the row.
struct Record {
    int64_t line = 0; // where the record starts
    std::vector<std::string> fields;
};

// Splits RFC 4180 text into records. Quoted fields may hold separators, doubled quotes and line
// breaks; CR LF, a lone LF and a lone CR each end a line.
class CsvReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // A line end at the very end opens no further record: "a\n" is one record, not two.
    bool AtEnd() const { return pos_ >= text_.size(); }

    // The next record; on a fault, the 0-based index of the column it is in and what is wrong.
    struct Fault {
        int64_t line;
        std::size_t column;
        std::string what;
    };
    // Each turn of the loop reads one field, and a line end or the end of the text leaves it. A
    // record therefore has at least one field: an empty line gives a single empty one, and so does
    // an empty text, which Run then refuses as a header.
    std::optional<Fault> Next(Record& record) {
        record.line = line_;
        record.fields.clear();
        while (true) {
            std::string field;
            const std::size_t column = record.fields.size();
            // Quotes have their special meaning only as the first character of a field. After a
            // leading space the field is a plain one, and a quote in it is a fault.
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                while (true) {
                    if (pos_ >= text_.size()) {
                        // Names the line where the record starts, as line_ has by now run on to
                        // the end of the text.
                        return Fault{record.line, column, Tr("a quoted field is not closed")};
                    }
                    const char ch = text_[pos_];
                    if (ch == '"') {
                        // A doubled quote stands for one and keeps the field open, so "a""b" reads
                        // as a"b.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                            field += '"';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    // CR LF stays in the field as two characters but is one line. Without this
                    // step the test below would count it twice, and the line numbers in later
                    // messages would be too high.
                    if (ch == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
                        field += "\r\n";
                        pos_ += 2;
                        ++line_;
                        continue;
                    }
                    if (ch == '\r' || ch == '\n') {
                        ++line_;
                    }
                    field += ch;
                    ++pos_;
                }
                if (pos_ < text_.size() && !IsEndOfField(text_[pos_])) {
                    return Fault{line_, column, Tr("text follows the closing quote of a field")};
                }
            } else {
                while (pos_ < text_.size() && !IsEndOfField(text_[pos_])) {
                    if (text_[pos_] == '"') {
                        return Fault{line_, column,
                                     Tr("a quote inside a field that does not begin with one")};
                    }
                    field += text_[pos_++];
                }
            }
            record.fields.push_back(std::move(field));
            // A separator always opens another field, even at the end of the text: "a," gives "a"
            // and an empty field.
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            break;
        }
        // Only a line end can stand here. CR LF is passed in one step, so the line number grows by
        // one.
        if (pos_ < text_.size()) {
            if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
                ++pos_;
            }
            ++pos_;
            ++line_;
        }
        return std::nullopt;
    }

private:
    bool IsEndOfField(char ch) const { return ch == separator_ || ch == '\r' || ch == '\n'; }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    // Counted from 1 for the messages, with the breaks inside quoted fields included.
    int64_t line_ = 1;
};

// The separator is the first comma or semicolon outside quotes on the header's line.
char DetectSeparator(std::string_view text) {
    // Switching at each quote also copes with doubled ones, as two switches cancel out.
    bool quoted = false;
    for (const char ch : text) {
        if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && (ch == ',' || ch == ';')) {
            return ch;
        } else if (!quoted && (ch == '\r' || ch == '\n')) {
            break;
        }
    }
    // With neither character in the header the choice does not matter: the line is one field, and
    // ReadHeader refuses it for the missing columns.
    return ',';
}

std::string Quoted(std::string_view text) {
    return "\"" + QuoteForMessage(text) + "\"";
}

// The winner's texts that mean a tie, compared as the header is.
bool IsTieText(const std::string& winner) {
    const std::string key = HeaderKey(winner);
    return key == "=" || key == "tie" || key == "ничья";
}

// Good for one table, as the maps keep what they have seen. `source` and `locale` are held by
// reference and the text as a view, so all three must outlive the object.
class Parser {
public:
    Parser(std::string_view text, const fs::path& source, const LocaleServices& locale)
        : text_(text), source_(source), locale_(locale), objectsByCollation_(CollationOrder{&locale}) {}

    Result<JudgementSet> Run();

private:
    Error At(int64_t line, std::size_t column, const std::string& what) const {
        return Error{
            Tr("{0}, line {1}, column {2}: {3}.", DisplayPath(source_), line, ColumnName(column), what)};
    }
    // Goes from the role of a column to its place in this table, so it can be used only once
    // ReadHeader has filled index_.
    Error AtColumn(int64_t line, Column column, const std::string& what) const {
        return At(line, index_[column], what);
    }
    // A column beyond the header, or a fault found before the header was read, has no name; it is
    // shown by its number counted from 1.
    std::string ColumnName(std::size_t column) const {
        if (column < header_.size()) {
            return Quoted(header_[column]);
        }
        return std::to_string(column + 1);
    }

    Status ReadHeader(const Record& record);
    Status ReadRow(const Record& record);
    Result<int32_t> ObjectIndex(int64_t line, Column column, const std::string& name);

    std::string_view text_;
    const fs::path& source_;
    const LocaleServices& locale_;
    std::vector<std::string> header_;
    // The place of each Column within a record. It lets the columns stand in any order, with
    // others between them.
    std::array<std::size_t, ColumnCount> index_{};

    // dateLine is the row that first gave a date and can lie after firstLine; it stays 0 until
    // then. The message about a second, different date names it.
    struct ExpertSeen {
        std::string name;
        int32_t code = 1;
        std::string date;
        int64_t firstLine = 0;
        int64_t dateLine = 0;
    };
    std::vector<std::string> objects_;
    // Finds a name that is spelt exactly as before. ObjectIndex adds to this map, the collation
    // map, objects_ and objectLines_ together, so one index holds for all four.
    std::unordered_map<std::string, int32_t> objectIndex_;
    // The objects ordered as the locale compares names, so that a name it takes for an earlier one
    // (differing in case only) is found without comparing it with every object.
    struct CollationOrder {
        const LocaleServices* locale;
        bool operator()(const std::string& a, const std::string& b) const { return locale->Compare(a, b) < 0; }
    };
    std::map<std::string, std::size_t, CollationOrder> objectsByCollation_;
    std::vector<int64_t> objectLines_;
    std::vector<ExpertSeen> experts_;
    // The key is name and code together: one name with two codes is two experts.
    std::map<std::pair<std::string, int32_t>, std::size_t> expertIndex_;
    JudgementSet set_;
    // The line of each (expert, smaller object, larger object) judged, to refuse a second judgement.
    std::unordered_map<uint64_t, int64_t> judgedLines_;
};

Status Parser::ReadHeader(const Record& record) {
    header_ = record.fields;
    // The optional tells a column not found yet from one found at index 0.
    std::array<std::optional<std::size_t>, ColumnCount> found;
    for (std::size_t k = 0; k < header_.size(); ++k) {
        const std::string key = HeaderKey(header_[k]);
        for (int c = 0; c < ColumnCount; ++c) {
            // Each column may be named in either language, so a header can mix both. A column with
            // another name matches nothing and is not read, though its fields still count in
            // ReadRow.
            if (key != EnglishHeaders[c] && key != RussianHeaders[c]) {
                continue;
            }
            if (found[c]) {
                return At(1, k,
                          Tr("the column {0} appears twice (also column {1})", EnglishHeaders[c],
                             ColumnName(*found[c])));
            }
            found[c] = k;
        }
    }
    for (int c = 0; c < ColumnCount; ++c) {
        if (!found[c]) {
            return Error{
                Tr("{0}, line 1, column \"{1}\": the header has no column \"{1}\" (or \"{2}\"); it needs "
                   "expert,code,date,first,second,winner.",
                   DisplayPath(source_), EnglishHeaders[c], RussianHeaders[c])};
        }
        index_[c] = *found[c];
    }
    return {};
}

Result<int32_t> Parser::ObjectIndex(int64_t line, Column column, const std::string& name) {
    if (name.empty()) {
        return AtColumn(line, column, Tr("the object's name is empty"));
    }
    if (Status fits = CheckLineText(name, Tr("the object name")); !fits) {
        // The last character of the message is cut because At closes the sentence with its own
        // full stop.
        return AtColumn(line, column, fits.error().message.substr(0, fits.error().message.size() - 1));
    }
    // Must come before the search by collation, which would find a known name as its own double
    // and refuse it.
    if (const auto known = objectIndex_.find(name); known != objectIndex_.end()) {
        return known->second;
    }
    if (const auto alike = objectsByCollation_.find(name); alike != objectsByCollation_.end()) {
        const std::size_t k = alike->second;
        return AtColumn(line, column,
                        Tr("{0} differs only in case from the object {1} of line {2}", Quoted(name),
                           Quoted(objects_[k]), objectLines_[k]));
    }
    // Only a new name gets this far, so a full group still takes rows about the objects it has.
    if (objects_.size() >= static_cast<std::size_t>(MaxJudgedObjects)) {
        return AtColumn(line, column,
                        Tr("{0} would be object {1}; a group has at most {2}", Quoted(name),
                           objects_.size() + 1, MaxJudgedObjects));
    }
    // The new index is the size before push_back, so both maps are filled first. Objects are thus
    // numbered in the order in which the table first names them.
    objectIndex_.emplace(name, static_cast<int32_t>(objects_.size()));
    objectsByCollation_.emplace(name, objects_.size());
    objects_.push_back(name);
    objectLines_.push_back(line);
    return static_cast<int32_t>(objects_.size() - 1);
}

Status Parser::ReadRow(const Record& record) {
    const int64_t line = record.line;
    const std::vector<std::string>& fields = record.fields;
    if (fields.size() < header_.size()) {
        // A row that is too short is reported at the first column it lacks: with 6 columns and 4
        // fields that is index 4, the fifth column.
        return At(line, fields.size(),
                  Tr("the row ends here: it has {0} fields, the header {1}", fields.size(), header_.size()));
    }
    if (fields.size() > header_.size()) {
        return At(line, header_.size(),
                  Tr("the row has {0} fields, the header only {1}", fields.size(), header_.size()));
    }
    auto field = [&](Column c) -> const std::string& { return fields[index_[c]]; };

    const std::string& name = field(ExpertColumn);
    if (name.empty()) {
        return AtColumn(line, ExpertColumn, Tr("the expert's name is empty"));
    }
    if (Status fits = CheckLineText(name, Tr("the name")); !fits) {
        return AtColumn(line, ExpertColumn, fits.error().message.substr(0, fits.error().message.size() - 1));
    }
    int32_t code = 1;
    std::string_view codeText = field(CodeColumn);
    while (!codeText.empty() && codeText.front() == ' ') {
        codeText.remove_prefix(1);
    }
    while (!codeText.empty() && codeText.back() == ' ') {
        codeText.remove_suffix(1);
    }
    // A blank field keeps the 1. from_chars stops at the first character that does not fit, so
    // only stop == end shows that the whole text was a number: "-2" passes, "7a" does not, and a
    // value too large for 32 bits comes back as an error.
    if (!codeText.empty()) {
        const char* end = codeText.data() + codeText.size();
        const auto [stop, error] = std::from_chars(codeText.data(), end, code, 10);
        if (error != std::errc() || stop != end) {
            return AtColumn(line, CodeColumn, Tr("{0} is not an integer", Quoted(field(CodeColumn))));
        }
    }
    const std::string& date = field(DateColumn);
    if (Status fits = CheckLineText(date, Tr("the date")); !fits) {
        return AtColumn(line, DateColumn, fits.error().message.substr(0, fits.error().message.size() - 1));
    }

    // Looks up and inserts in one step: a new expert gets the index that the push_back below will
    // fill. When the limit is passed instead, the error ends the parse, so the entry without an
    // expert is not used.
    const auto [known, isNew] = expertIndex_.try_emplace({name, code}, experts_.size());
    const std::size_t expert = known->second;
    if (isNew) {
        if (experts_.size() >= static_cast<std::size_t>(MaxJudgingExperts)) {
            return AtColumn(line, ExpertColumn,
                            Tr("{0} (code {1}) would be expert {2}; a group has at most {3}", Quoted(name),
                               code, experts_.size() + 1, MaxJudgingExperts));
        }
        experts_.push_back(ExpertSeen{name, code, {}, line, 0});
    }
    // Taken after the push_back, which may move the elements and would leave an earlier reference
    // dangling.
    ExpertSeen& seen = experts_[expert];
    // An empty date says nothing, so a date on one row holds for all rows of that expert. Only two
    // different dates that are not empty clash.
    if (!date.empty()) {
        if (seen.date.empty()) {
            seen.date = date;
            seen.dateLine = line;
        } else if (seen.date != date) {
            return AtColumn(line, DateColumn,
                            Tr("{0} differs from {1}, the date of {2} on line {3}", Quoted(date),
                               Quoted(seen.date), Quoted(name), seen.dateLine));
        }
    }

    const std::string& firstName = field(FirstColumn);
    const std::string& secondName = field(SecondColumn);
    const Result<int32_t> first = ObjectIndex(line, FirstColumn, firstName);
    if (!first) {
        return first.error();
    }
    // Equality of the exact text is enough: a second name that the locale holds equal to the first
    // is refused by the next ObjectIndex call.
    if (firstName == secondName) {
        return AtColumn(line, SecondColumn, Tr("the object {0} is compared with itself", Quoted(firstName)));
    }
    const Result<int32_t> second = ObjectIndex(line, SecondColumn, secondName);
    if (!second) {
        return second.error();
    }
    // An object named like a tie word is still that object.
    const std::string& winner = field(WinnerColumn);
    Outcome outcome = Outcome::Tie;
    // The winner must be spelt exactly as in its own row. Only the tie words are compared without
    // regard to case and outer spaces.
    if (winner == firstName) {
        outcome = Outcome::First;
    } else if (winner == secondName) {
        outcome = Outcome::Second;
    } else if (!IsTieText(winner)) {
        return AtColumn(line, WinnerColumn,
                        Tr("{0} is neither {1} nor {2} nor a tie (\"=\", \"ничья\" or \"tie\")",
                           Quoted(winner), Quoted(firstName), Quoted(secondName)));
    }
    // Smaller index first, so that A against B and B against A count as the same pair.
    const auto a = static_cast<uint64_t>(std::min(first.value(), second.value()));
    const auto b = static_cast<uint64_t>(std::max(first.value(), second.value()));
    // Packs three numbers into one key. As a and b are below MaxJudgedObjects, no two triples
    // share a key: were the limit 100, expert 2 with objects 3 and 7 would give (2 * 100 + 3) *
    // 100 + 7 = 20307.
    const uint64_t pairKey = (expert * MaxJudgedObjects + a) * MaxJudgedObjects + b;
    const auto [it, added] = judgedLines_.try_emplace(pairKey, line);
    if (!added) {
        return AtColumn(line, FirstColumn,
                        Tr("{0} (code {1}) judged the pair {2} and {3} already on line {4}", Quoted(name),
                           code, Quoted(firstName), Quoted(secondName), it->second));
    }
    // Keeps first and second as the row has them and not in the order of the key, because the
    // outcome refers to the row.
    set_.judgements.push_back(
        Judgement{static_cast<int32_t>(expert), first.value(), second.value(), outcome});
    return {};
}

Result<JudgementSet> Parser::Run() {
    CsvReader reader(text_, DetectSeparator(text_));
    Record record;
    if (auto fault = reader.Next(record)) {
        return At(fault->line, fault->column, fault->what);
    }
    if (Status header = ReadHeader(record); !header) {
        return header.error();
    }
    int64_t rows = 0;
    int64_t endLine = 2;
    while (!reader.AtEnd()) {
        if (auto fault = reader.Next(record)) {
            return At(fault->line, fault->column, fault->what);
        }
        endLine = record.line + 1;
        // Only empty fields make a row blank; one that holds a space goes on to ReadRow. A blank
        // row may have any number of fields.
        bool blank = true;
        for (const std::string& f : record.fields) {
            blank = blank && f.empty();
        }
        if (blank) {
            continue; // an empty line, or one of separators only, as spreadsheets leave at the end
        }
        // Counts judgements and not lines, so blank rows do not use up the limit.
        if (++rows > MaxJudgementRows) {
            return At(record.line, index_[ExpertColumn],
                      Tr("this is judgement {0}; a table holds at most {1}", rows, MaxJudgementRows));
        }
        if (Status row = ReadRow(record); !row) {
            return row.error();
        }
    }
    if (rows == 0) {
        return At(endLine, index_[ExpertColumn], Tr("there are no judgements after the header"));
    }

    // The indices in set_.judgements point into these two lists, so both must keep the order of
    // first appearance.
    set_.objectNames = objects_;
    set_.experts.reserve(experts_.size());
    for (const ExpertSeen& seen : experts_) {
        set_.experts.push_back(JudgingExpert{seen.name, seen.code, seen.date});
    }
    // A member is not moved by a plain return, so without std::move the whole set would be copied.
    return std::move(set_);
}

// The answer files an import writes: one per expert, of today's form where the expert judged every
// pair without a tie, else of the extended form.
ImportedJudgements ImportedOf(const JudgementSet& set, const LocaleServices& locale) {
    ImportedJudgements result;
    result.objectNames = set.objectNames;
    // One string per expert, taken below by the expert's index in the set.
    const std::vector<std::string> answers = AnswerStringsOf(set);
    // The file names given so far, ordered as the locale compares them: names it takes for one are one.
    const auto before = [&locale](const std::string& a, const std::string& b) { return locale.Compare(a, b) < 0; };
    std::set<std::string, decltype(before)> taken(before);
    for (std::size_t e = 0; e < set.experts.size(); ++e) {
        const JudgingExpert& seen = set.experts[e];
        ImportedExpert expert;
        expert.row.name = seen.name;
        expert.row.code = seen.code;
        expert.row.assessmentDate = seen.assessmentDate;
        expert.row.answers = answers[e];
        // A second expert of one name (or of names one file system takes for one) gets " (2)", and so on.
        int32_t ordinal = 1;
        // Each name given is added to `taken`, so the third expert of one name finds ordinals 1
        // and 2 in use and gets 3.
        while (taken.contains(AnswerFileName(seen.name, ordinal))) {
            ++ordinal;
        }
        expert.fileName = AnswerFileName(seen.name, ordinal);
        taken.insert(expert.fileName);
        result.experts.push_back(std::move(expert));
    }
    return result;
}

} // namespace

Result<JudgementSet> ParseJudgementTable(std::string_view bytes, const fs::path& source,
                                         const LocaleServices& locale) {
    // Has to live until Run returns, as Parser holds only a view of it.
    std::string text;
    // The mark declares the text to be UTF-8, so bad bytes after it are an error. Without the mark
    // the same bytes mean that the text is read as Windows-1251.
    if (bytes.starts_with(Bom)) {
        text = bytes.substr(Bom.size());
        if (!IsValidUtf8(text)) {
            return Error{
                Tr("{0} begins with the UTF-8 byte-order mark but is no valid UTF-8.", DisplayPath(source))};
        }
    } else if (IsValidUtf8(bytes)) {
        // Plain ASCII comes this way too; it reads the same in both encodings.
        text = bytes;
    } else {
        // What a spreadsheet under Russian settings saves.
        text = Windows1251ToUtf8(bytes);
    }
    return Parser(text, source, locale).Run();
}

Result<JudgementSet> ReadJudgementCsv(const fs::path& csvFile, const LocaleServices& locale) {
    Result<std::string> bytes = ReadWholeFile(csvFile, MaxCsvBytes);
    if (!bytes) {
        return bytes.error();
    }
    return ParseJudgementTable(bytes.value(), csvFile, locale);
}

Result<ImportedJudgements> ParseJudgementCsv(std::string_view bytes, const fs::path& source,
                                             const LocaleServices& locale) {
    Result<JudgementSet> set = ParseJudgementTable(bytes, source, locale);
    if (!set) {
        return set.error();
    }
    // Each expert's file holds an answer for every pair, "-" where there is none, and every file is
    // enciphered before the first is written: beyond this many answers in all an import would take
    // gigabytes for what the CSV holds in far less.
    const auto n = static_cast<int64_t>(set->objectNames.size());
    // Worked out in 64 bits before ImportedOf builds a single answer string: 3 experts over 40
    // objects need 3 * 780 = 2340 answers.
    const int64_t answers = static_cast<int64_t>(set->experts.size()) * (n * (n - 1) / 2);
    if (answers > MaxImportAnswers) {
        return Error{Tr("{0}: the answer files of {1} experts over {2} objects would hold {3} answers, more "
                        "than an import writes ({4}); zevo-pair scale reads the CSV itself.",
                        DisplayPath(source), set->experts.size(), n, answers, MaxImportAnswers)};
    }
    return ImportedOf(set.value(), locale);
}

Status CheckImportFolder(const fs::path& folder) {
    std::error_code error;
    // For a missing path status returns not_found and may set the error code as well, so that case
    // has to be taken before `error` is looked at. A missing folder is accepted.
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        return {};
    }
    if (error) {
        return Error{Tr("Cannot use the folder {0}: {1}.", DisplayPath(folder), SystemErrorText(error))};
    }
    if (status.type() != fs::file_type::directory) {
        return Error{Tr("{0} is not a folder.", DisplayPath(folder))};
    }
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // Only the names of answer files are refused here; other files pass this check.
        if (IsAnswerFileName(PathUtf8(entry->path().filename()))) {
            return Error{Tr("{0} already holds answer files ({1}); import into a new or empty folder.",
                            DisplayPath(folder), DisplayPath(entry->path().filename()))};
        }
    }
    // An error ends the loop just as the last entry does, so without this test a folder listed in
    // part would pass as free of answer files.
    if (error) {
        return Error{Tr("Cannot list the folder {0}: {1}.", DisplayPath(folder), SystemErrorText(error))};
    }
    return {};
}

Status ImportJudgementCsv(const fs::path& csvFile, const fs::path& folder, const CipherKey& key,
                          const LocaleServices& locale, LineBuffer& buffer) {
    Result<std::string> bytes = ReadWholeFile(csvFile, MaxCsvBytes);
    if (!bytes) {
        return bytes.error();
    }
    return ImportJudgementCsvBytes(bytes.value(), csvFile, folder, key, locale, buffer);
}

Status ImportJudgementCsvBytes(std::string_view bytes, const fs::path& csvFile, const fs::path& folder,
                               const CipherKey& key, const LocaleServices& locale, LineBuffer& buffer) {
    // `csvFile` only names the source in messages and is not opened here. The bytes need not have
    // come through ReadWholeFile, so the limit is applied again.
    if (bytes.size() > MaxCsvBytes) {
        return Error{Tr("Cannot read {0}: {1}.", DisplayPath(csvFile),
                        Tr("the file is too large ({0} bytes; at most {1})", bytes.size(), MaxCsvBytes))};
    }
    Result<ImportedJudgements> group = ParseJudgementCsv(bytes, csvFile, locale);
    if (!group) {
        return group.error();
    }
    // After the parse, so that faults of the table are reported first, and before the enciphering,
    // which would be wasted on a folder that cannot be used.
    if (Status usable = CheckImportFolder(folder); !usable) {
        return usable;
    }
    // Every file is enciphered before the first is written, and the folder appears whole or not at all:
    // a smaller group would open and analyse as a valid one.
    std::vector<StagedFile> files;
    for (const ImportedExpert& expert : group->experts) {
        AnswerFileContents contents{expert.row, group->objectNames, "Импорт CSV", ""};
        if (Status checked = CheckAnswerFileContents(contents); !checked) {
            return Error{DisplayPath(csvFile) + ": " + checked.error().message};
        }
        // One buffer serves the experts in turn: the plain text is written, enciphered in place
        // and taken into `files` before the next expert overwrites it.
        WriteAnswerFileText(buffer, contents);
        if (Status enciphered = EncipherLineBuffer(buffer, key, AnswerFileReach(contents)); !enciphered) {
            return Error{Tr("{0}, the expert {1}: {2}", DisplayPath(csvFile), Quoted(expert.row.name),
                            enciphered.error().message)};
        }
        files.push_back({PathFromUtf8(expert.fileName), buffer.Text()});
    }
    return WriteFolderWhole(folder, files);
}

Result<std::string> JudgementCsvText(std::span<const ExpertRow> rows,
                                     std::span<const std::string> objectNames, const CsvDialect& dialect) {
    const auto n = static_cast<int32_t>(objectNames.size());
    const auto pairs = static_cast<std::size_t>(n * (n - 1) / 2);
    const char sep = dialect.separator;
    auto field = [sep](std::string_view text) { return CsvField(text, sep); };
    std::string text = std::string("expert,code,date,first,second,winner\r\n");
    // The header is written with commas and changed in one go, which works because no column name
    // holds a comma.
    std::ranges::replace(text, ',', sep);
    for (const ExpertRow& row : rows) {
        // Counted and read by characters, as the analysis takes them.
        if (const std::size_t chars = CharCount(row.answers); chars != pairs) {
            return Error{Tr("The answers of {0} have {1} characters; the group's {2} objects need {3}.",
                            Quoted(row.name), chars, n, pairs)};
        }
        // The start shared by all rows of this expert, built once. The code is an integer and
        // needs no quoting, so only name and date go through `field`.
        const std::string expert =
            field(row.name) + sep + std::to_string(row.code) + sep + field(row.assessmentDate) + sep;
        // A byte position in the answers, while the loops below run over the pairs in the order
        // the answers have. For three objects that is (0,1), (0,2), (1,2), so "121" names objects
        // 0, 2 and 1 as winners.
        std::size_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 1; j < n; ++j) {
                const std::string& first = objectNames[static_cast<std::size_t>(i)];
                const std::string& second = objectNames[static_cast<std::size_t>(j)];
                // As the decoding reads it: "1" chooses the first object, anything else the second.
                const std::string& winner = row.answers[k] == '1' ? first : second;
                // Moves on by one whole character. Bytes of the form 10xxxxxx continue a UTF-8
                // character, so one of two bytes still answers one pair. That there is a character
                // for each pair was settled by the count above.
                for (++k;
                     k < row.answers.size() && (static_cast<unsigned char>(row.answers[k]) & 0xC0) == 0x80;
                     ++k) {
                }
                text += expert + field(first) + sep + field(second) + sep + field(winner) + "\r\n";
            }
        }
    }
    return EncodeCsv(text, dialect.encoding);
}

Status CheckExportable(std::span<const std::string> objectNames,
                       std::span<const std::pair<std::string, int32_t>> experts, const LocaleServices& locale) {
    // Finds beforehand what an import would refuse or merge, and names objects and experts by
    // their position in the lists, counted from 1.
    for (std::size_t i = 0; i < objectNames.size(); ++i) {
        if (objectNames[i].empty()) {
            return Error{Tr("object {0} has an empty name, which an import refuses", i + 1)};
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Parser orders its objects by this same comparison, so names that pass here stay
            // apart there.
            if (locale.Compare(objectNames[i], objectNames[j]) == 0) {
                return Error{Tr("objects {0} and {1} are both named {2} (or differ in case only); an import "
                                "would take them for one",
                                j + 1, i + 1, Quoted(objectNames[i]))};
            }
        }
    }
    for (std::size_t i = 0; i < experts.size(); ++i) {
        if (experts[i].first.empty()) {
            return Error{Tr("expert {0} has an empty name, which an import refuses", i + 1)};
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Exact in name and code, like the key of Parser's expertIndex_: one name with codes 1
            // and 2 passes as two experts.
            if (experts[i] == experts[j]) {
                return Error{Tr("experts {0} and {1} are both {2} with code {3}; an import would take them "
                                "for one",
                                j + 1, i + 1, Quoted(experts[i].first), experts[i].second)};
            }
        }
    }
    return {};
}

Status ExportJudgementCsv(const fs::path& file, std::span<const ExpertRow> rows,
                          std::span<const std::string> objectNames, const LocaleServices& locale,
                          const CsvDialect& dialect) {
    // Holds either the CSV or the reason not to write it. Each check below replaces it by its
    // error, so one return wraps them all with the file's name.
    Result<std::string> text = JudgementCsvText(rows, objectNames, dialect);
    if (text) {
        std::vector<std::pair<std::string, int32_t>> experts;
        for (const ExpertRow& row : rows) {
            experts.emplace_back(row.name, row.code);
        }
        // Runs before the trial import because its messages name the object or expert, while those
        // of the import would point to lines of a CSV that has not been saved.
        if (Status exportable = CheckExportable(objectNames, experts, locale); !exportable) {
            text = exportable.error();
        } else if (Result<ImportedJudgements> back = ParseJudgementCsv(text.value(), file, locale); !back) {
            // Whatever else the import would refuse (a control character in a name) is refused here.
            text = back.error();
        }
    }
    if (!text) {
        return Error{Tr("Cannot export to {0}: {1}", DisplayPath(file), text.error().message)};
    }
    // Reached only with a text that ParseJudgementCsv has accepted; on an earlier failure the file
    // is not touched.
    return WriteFileAtomically(file, text.value());
}

} // namespace zevo
