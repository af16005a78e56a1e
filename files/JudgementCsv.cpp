#include "files/JudgementCsv.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/AnalysisState.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view Bom = "\xEF\xBB\xBF";
// A CSV larger than this is no group of at most 15 experts and 105 pairs with sensible names.
constexpr std::size_t MaxCsvBytes = 64 * 1024 * 1024;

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
        if (b >= 'A' && b <= 'Z') {
            key += static_cast<char>(b - 'A' + 'a');
        } else if (b == 0xD0 && i + 1 < text.size()) {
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
                key += '\xD0';
                key += static_cast<char>(c);
            }
        } else {
            key += static_cast<char>(b);
        }
    }
    return key;
}

struct Record {
    int64_t line = 0; // where the record starts
    std::vector<std::string> fields;
};

// Splits RFC 4180 text into records. Quoted fields may hold separators, doubled quotes and line
// breaks; CR LF, a lone LF and a lone CR each end a line.
class CsvReader {
public:
    CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // The next record; on a fault, the 0-based index of the column it is in and what is wrong.
    struct Fault {
        int64_t line;
        std::size_t column;
        std::string what;
    };
    std::optional<Fault> Next(Record& record) {
        record.line = line_;
        record.fields.clear();
        while (true) {
            std::string field;
            const std::size_t column = record.fields.size();
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                while (true) {
                    if (pos_ >= text_.size()) {
                        return Fault{record.line, column, "a quoted field is not closed"};
                    }
                    const char ch = text_[pos_];
                    if (ch == '"') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                            field += '"';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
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
                    return Fault{line_, column, "text follows the closing quote of a field"};
                }
            } else {
                while (pos_ < text_.size() && !IsEndOfField(text_[pos_])) {
                    if (text_[pos_] == '"') {
                        return Fault{line_, column, "a quote inside a field that does not begin with one"};
                    }
                    field += text_[pos_++];
                }
            }
            record.fields.push_back(std::move(field));
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            break;
        }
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
    int64_t line_ = 1;
};

// The separator is the first comma or semicolon outside quotes on the header's line.
char DetectSeparator(std::string_view text) {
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
    return ',';
}

fs::path PathOfUtf8(const std::string& text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(text);
#endif
}

std::string Quoted(std::string_view text) {
    return "\"" + QuoteForMessage(text) + "\"";
}

class Parser {
public:
    Parser(std::string_view text, const fs::path& source, const LocaleServices& locale)
        : text_(text), source_(source), locale_(locale) {}

    Result<ImportedJudgements> Run();

private:
    Error At(int64_t line, std::size_t column, const std::string& what) const {
        return Error{DisplayPath(source_) + ", line " + std::to_string(line) + ", column " +
                     ColumnName(column) + ": " + what + "."};
    }
    Error AtColumn(int64_t line, Column column, const std::string& what) const {
        return At(line, index_[column], what);
    }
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
    std::array<std::size_t, ColumnCount> index_{};

    struct ExpertSeen {
        std::string name;
        int32_t code = 1;
        std::string date;
        int64_t firstLine = 0;
        int64_t dateLine = 0;
    };
    struct Judgement {
        int64_t line = 0;
        bool firstObjectWins = false; // the smaller object index of the pair won
    };
    std::vector<std::string> objects_;
    std::vector<int64_t> objectLines_;
    std::vector<ExpertSeen> experts_;
    std::map<std::tuple<std::size_t, int32_t, int32_t>, Judgement> judgements_;
};

Status Parser::ReadHeader(const Record& record) {
    header_ = record.fields;
    std::array<std::optional<std::size_t>, ColumnCount> found;
    for (std::size_t k = 0; k < header_.size(); ++k) {
        const std::string key = HeaderKey(header_[k]);
        for (int c = 0; c < ColumnCount; ++c) {
            if (key != EnglishHeaders[c] && key != RussianHeaders[c]) {
                continue;
            }
            if (found[c]) {
                return At(1, k,
                          "the column " + std::string(EnglishHeaders[c]) + " appears twice (also column " +
                              ColumnName(*found[c]) + ")");
            }
            found[c] = k;
        }
    }
    for (int c = 0; c < ColumnCount; ++c) {
        if (!found[c]) {
            return Error{DisplayPath(source_) + ", line 1, column \"" + std::string(EnglishHeaders[c]) +
                         "\": the header has no column \"" + std::string(EnglishHeaders[c]) + "\" (or \"" +
                         std::string(RussianHeaders[c]) +
                         "\"); it needs expert,code,date,first,second,winner."};
        }
        index_[c] = *found[c];
    }
    return {};
}

Result<int32_t> Parser::ObjectIndex(int64_t line, Column column, const std::string& name) {
    if (name.empty()) {
        return AtColumn(line, column, "the object's name is empty");
    }
    if (Status fits = CheckLineText(name, "the object name"); !fits) {
        return AtColumn(line, column, fits.error().message.substr(0, fits.error().message.size() - 1));
    }
    for (std::size_t k = 0; k < objects_.size(); ++k) {
        if (objects_[k] == name) {
            return static_cast<int32_t>(k);
        }
    }
    for (std::size_t k = 0; k < objects_.size(); ++k) {
        if (locale_.Compare(objects_[k], name) == 0) {
            return AtColumn(line, column,
                            Quoted(name) + " differs only in case from the object " + Quoted(objects_[k]) +
                                " of line " + std::to_string(objectLines_[k]));
        }
    }
    if (objects_.size() >= static_cast<std::size_t>(MaxObjects)) {
        return AtColumn(line, column,
                        Quoted(name) + " would be object " + std::to_string(objects_.size() + 1) +
                            "; a group has at most " + std::to_string(MaxObjects));
    }
    objects_.push_back(name);
    objectLines_.push_back(line);
    return static_cast<int32_t>(objects_.size() - 1);
}

Status Parser::ReadRow(const Record& record) {
    const int64_t line = record.line;
    const std::vector<std::string>& fields = record.fields;
    if (fields.size() < header_.size()) {
        return At(line, fields.size(),
                  "the row ends here: it has " + std::to_string(fields.size()) + " fields, the header " +
                      std::to_string(header_.size()));
    }
    if (fields.size() > header_.size()) {
        return At(line, header_.size(),
                  "the row has " + std::to_string(fields.size()) + " fields, the header only " +
                      std::to_string(header_.size()));
    }
    auto field = [&](Column c) -> const std::string& { return fields[index_[c]]; };

    const std::string& name = field(ExpertColumn);
    if (name.empty()) {
        return AtColumn(line, ExpertColumn, "the expert's name is empty");
    }
    if (Status fits = CheckLineText(name, "the name"); !fits) {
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
    if (!codeText.empty()) {
        const char* end = codeText.data() + codeText.size();
        const auto [stop, error] = std::from_chars(codeText.data(), end, code, 10);
        if (error != std::errc() || stop != end) {
            return AtColumn(line, CodeColumn, Quoted(field(CodeColumn)) + " is not an integer");
        }
    }
    const std::string& date = field(DateColumn);
    if (Status fits = CheckLineText(date, "the date"); !fits) {
        return AtColumn(line, DateColumn, fits.error().message.substr(0, fits.error().message.size() - 1));
    }

    std::size_t expert = 0;
    while (expert < experts_.size() && !(experts_[expert].name == name && experts_[expert].code == code)) {
        ++expert;
    }
    if (expert == experts_.size()) {
        if (experts_.size() >= static_cast<std::size_t>(MaxExperts)) {
            return AtColumn(line, ExpertColumn,
                            Quoted(name) + " (code " + std::to_string(code) + ") would be expert " +
                                std::to_string(experts_.size() + 1) + "; a group has at most " +
                                std::to_string(MaxExperts));
        }
        experts_.push_back(ExpertSeen{name, code, {}, line, 0});
    }
    ExpertSeen& seen = experts_[expert];
    if (!date.empty()) {
        if (seen.date.empty()) {
            seen.date = date;
            seen.dateLine = line;
        } else if (seen.date != date) {
            return AtColumn(line, DateColumn,
                            Quoted(date) + " differs from " + Quoted(seen.date) + ", the date of " +
                                Quoted(name) + " on line " + std::to_string(seen.dateLine));
        }
    }

    const std::string& firstName = field(FirstColumn);
    const std::string& secondName = field(SecondColumn);
    const Result<int32_t> first = ObjectIndex(line, FirstColumn, firstName);
    if (!first) {
        return first.error();
    }
    if (firstName == secondName) {
        return AtColumn(line, SecondColumn, "the object " + Quoted(firstName) + " is compared with itself");
    }
    const Result<int32_t> second = ObjectIndex(line, SecondColumn, secondName);
    if (!second) {
        return second.error();
    }
    const std::string& winner = field(WinnerColumn);
    if (winner != firstName && winner != secondName) {
        return AtColumn(line, WinnerColumn,
                        Quoted(winner) + " is neither " + Quoted(firstName) + " nor " + Quoted(secondName));
    }
    const int32_t a = std::min(first.value(), second.value());
    const int32_t b = std::max(first.value(), second.value());
    const bool firstObjectWins = winner == objects_[static_cast<std::size_t>(a)];
    const auto [it, added] = judgements_.try_emplace({expert, a, b}, Judgement{line, firstObjectWins});
    if (!added) {
        return AtColumn(line, FirstColumn,
                        Quoted(name) + " (code " + std::to_string(code) + ") judged the pair " +
                            Quoted(firstName) + " and " + Quoted(secondName) + " already on line " +
                            std::to_string(it->second.line));
    }
    return {};
}

Result<ImportedJudgements> Parser::Run() {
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
        bool blank = true;
        for (const std::string& f : record.fields) {
            blank = blank && f.empty();
        }
        if (blank) {
            continue; // an empty line, or one of separators only, as spreadsheets leave at the end
        }
        ++rows;
        if (Status row = ReadRow(record); !row) {
            return row.error();
        }
    }
    if (rows == 0) {
        return At(endLine, index_[ExpertColumn], "there are no judgements after the header");
    }

    const auto n = static_cast<int32_t>(objects_.size());
    const int32_t pairs = n * (n - 1) / 2;
    ImportedJudgements result;
    result.objectNames = objects_;
    for (std::size_t e = 0; e < experts_.size(); ++e) {
        const ExpertSeen& seen = experts_[e];
        ImportedExpert expert;
        expert.row.name = seen.name;
        expert.row.code = seen.code;
        expert.row.assessmentDate = seen.date;
        expert.row.answers.reserve(static_cast<std::size_t>(pairs));
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 1; j < n; ++j) {
                const auto it = judgements_.find({e, i, j});
                if (it == judgements_.end()) {
                    return AtColumn(
                        seen.firstLine, ExpertColumn,
                        Quoted(seen.name) + " (code " + std::to_string(seen.code) +
                            ") has not judged the pair " + Quoted(objects_[static_cast<std::size_t>(i)]) +
                            " and " + Quoted(objects_[static_cast<std::size_t>(j)]) +
                            "; every expert judges each of the " + std::to_string(pairs) + " pairs once");
                }
                expert.row.answers += it->second.firstObjectWins ? '1' : '0';
            }
        }
        // A second expert of one name (or of names one file system takes for one) gets " (2)", and so on.
        int32_t ordinal = 1;
        auto taken = [&](const std::string& fileName) {
            for (const ImportedExpert& earlier : result.experts) {
                if (locale_.Compare(earlier.fileName, fileName) == 0) {
                    return true;
                }
            }
            return false;
        };
        while (taken(AnswerFileName(seen.name, ordinal))) {
            ++ordinal;
        }
        expert.fileName = AnswerFileName(seen.name, ordinal);
        result.experts.push_back(std::move(expert));
    }
    return result;
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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

} // namespace

Result<ImportedJudgements> ParseJudgementCsv(std::string_view bytes, const fs::path& source,
                                             const LocaleServices& locale) {
    std::string text;
    if (bytes.starts_with(Bom)) {
        text = bytes.substr(Bom.size());
        if (!IsValidUtf8(text)) {
            return Error{DisplayPath(source) +
                         " begins with the UTF-8 byte-order mark but is no valid UTF-8."};
        }
    } else if (IsValidUtf8(bytes)) {
        text = bytes;
    } else {
        // What a spreadsheet under Russian settings saves.
        text = Windows1251ToUtf8(bytes);
    }
    return Parser(text, source, locale).Run();
}

Status CheckImportFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        return {};
    }
    if (error) {
        return Error{"Cannot use the folder " + DisplayPath(folder) + ": " + error.message() + "."};
    }
    if (status.type() != fs::file_type::directory) {
        return Error{DisplayPath(folder) + " is not a folder."};
    }
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (IsAnswerFileName(PathUtf8(entry->path().filename()))) {
            return Error{DisplayPath(folder) + " already holds answer files (" +
                         DisplayPath(entry->path().filename()) + "); import into a new or empty folder."};
        }
    }
    if (error) {
        return Error{"Cannot list the folder " + DisplayPath(folder) + ": " + error.message() + "."};
    }
    return {};
}

Status ImportJudgementCsv(const fs::path& csvFile, const fs::path& folder, const CipherKey& key,
                          const LocaleServices& locale, LineBuffer& buffer) {
    Result<std::string> bytes = ReadWholeFile(csvFile, MaxCsvBytes);
    if (!bytes) {
        return bytes.error();
    }
    Result<ImportedJudgements> group = ParseJudgementCsv(bytes.value(), csvFile, locale);
    if (!group) {
        return group.error();
    }
    if (Status usable = CheckImportFolder(folder); !usable) {
        return usable;
    }
    // Every file is enciphered before the first is written, so a refusal leaves the disk as it was.
    std::vector<std::pair<fs::path, std::string>> files;
    for (const ImportedExpert& expert : group->experts) {
        AnswerFileContents contents{expert.row, group->objectNames, "Импорт CSV", ""};
        const fs::path file = folder / PathOfUtf8(expert.fileName);
        if (Status checked = CheckAnswerFileContents(contents); !checked) {
            return Error{DisplayPath(csvFile) + ": " + checked.error().message};
        }
        WriteAnswerFileText(buffer, contents);
        if (Status enciphered = EncipherLineBuffer(buffer, key); !enciphered) {
            return Error{DisplayPath(csvFile) + ", the expert " + Quoted(expert.row.name) + ": " +
                         enciphered.error().message};
        }
        files.emplace_back(file, buffer.Text());
    }
    std::error_code error;
    const bool created = fs::create_directories(folder, error);
    if (error) {
        return Error{"Cannot create the folder " + DisplayPath(folder) + ": " + error.message() + "."};
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (Status written = WriteFileAtomically(files[k].first, files[k].second); !written) {
            for (std::size_t w = 0; w < k; ++w) {
                fs::remove(files[w].first, error);
            }
            if (created) {
                fs::remove(folder, error);
            }
            return written;
        }
    }
    return {};
}

Result<std::string> JudgementCsvText(std::span<const ExpertRow> rows,
                                     std::span<const std::string> objectNames) {
    const auto n = static_cast<int32_t>(objectNames.size());
    const auto pairs = static_cast<std::size_t>(n * (n - 1) / 2);
    std::string text(Bom);
    text += "expert,code,date,first,second,winner\r\n";
    for (const ExpertRow& row : rows) {
        if (row.answers.size() != pairs) {
            return Error{"The answers of " + Quoted(row.name) + " have " +
                         std::to_string(row.answers.size()) + " characters; the group's " +
                         std::to_string(n) + " objects need " + std::to_string(pairs) + "."};
        }
        const std::string expert =
            CsvField(row.name) + "," + std::to_string(row.code) + "," + CsvField(row.assessmentDate) + ",";
        std::size_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 1; j < n; ++j, ++k) {
                const std::string& first = objectNames[static_cast<std::size_t>(i)];
                const std::string& second = objectNames[static_cast<std::size_t>(j)];
                // As the decoding reads it: "1" chooses the first object, anything else the second.
                const std::string& winner = row.answers[k] == '1' ? first : second;
                text += expert + CsvField(first) + "," + CsvField(second) + "," + CsvField(winner) + "\r\n";
            }
        }
    }
    return text;
}

Status ExportJudgementCsv(const fs::path& file, std::span<const ExpertRow> rows,
                          std::span<const std::string> objectNames) {
    Result<std::string> text = JudgementCsvText(rows, objectNames);
    if (!text) {
        return Error{"Cannot export to " + DisplayPath(file) + ": " + text.error().message};
    }
    return WriteFileAtomically(file, text.value());
}

} // namespace zevo
