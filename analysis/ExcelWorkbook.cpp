/*
 * Lays finished results out as a spreadsheet with libxlsxwriter and returns the file's bytes.
 * WriteExcelWorkbook opens a book on a temporary file, makes the formats, and hands one Sheet
 * after another to the function that fills it; closing the book writes the file, which is then
 * read back and removed. A Sheet notes the widest content of its columns while cells are written,
 * so Finish has to be its last call. Number formats are made on first use and kept in a map that
 * the sheets share. Where a result vector may be shorter than the list of objects or experts, its
 * index is checked and the cell stays empty.
 */
#include "analysis/ExcelWorkbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include <xlsxwriter.h>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/FileIO.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// The key of the scientific number format among the formats by decimals.
constexpr int kScientific = -2; // apart from the date format's key, -1

// The number formats of the report's fields, by decimals.
const char* NumberFormat(int decimals) {
    // Any key without a case of its own gets four decimals. The date format is not looked up here,
    // as Date sets its pattern itself.
    switch (decimals) {
    case kScientific:
        return "0.0E+00";
    case 0:
        return "0";
    case 1:
        return "0.0";
    case 2:
        return "0.00";
    case 3:
        return "0.000";
    default:
        return "0.0000";
    }
}

// What every sheet prints in its page header and footer: the group code, the sheet's name, the page.
struct PrintFrame {
    std::string header;
    std::string footer;
};

// The header and footer codes of a spreadsheet page: "&" starts a code, so a literal one is doubled.
PrintFrame PrintFrameOf(const std::string& groupCode, const char* sheetName) {
    std::string code;
    for (const char c : groupCode) {
        code += c == '&' ? "&&" : std::string(1, c);
    }
    // The header's text is limited to 255 characters by the file format.
    code = std::string(FirstChars(code, 120));
    if (code.ends_with('&') && !code.ends_with("&&")) {
        code.pop_back();
    }
    // &L, &R and &C start the left, right and centre parts; &P and &N are the page number and the
    // page count, filled in when the sheet is printed.
    return PrintFrame{"&LГруппа " + code + "&R" + sheetName, "&CСтраница &P из &N"};
}

// A date as the experts' files write it, dd.MM.yyyy, dd.MM.yy or yyyy-MM-dd; none when it is no real
// date in one of these forms. Two-digit years are 2000 to 2029 and 1930 to 1999, as spreadsheets read them.
std::optional<lxw_datetime> DateOfText(const std::string& text) {
    // Gives -1 as soon as a character is not a digit, so a sign or a blank spoils the whole part.
    // It does not check the text's length: the branches below do that before they call it.
    auto digits = [&text](std::size_t at, std::size_t count) -> int {
        int value = 0;
        for (std::size_t k = at; k < at + count; ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return -1;
            }
            value = value * 10 + (text[k] - '0');
        }
        return value;
    };
    int day = -1, month = -1, year = -1;
    // The length and the places of the separators choose the form. 5.3.2024 has eight characters
    // but no dot at index 2, so it fits none of them and the three parts stay -1.
    if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
        day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
    } else if (text.size() == 8 && text[2] == '.' && text[5] == '.') {
        day = digits(0, 2), month = digits(3, 2), year = digits(6, 2);
        // 29 becomes 2029 and 30 becomes 1930. The -1 of unreadable digits must be kept apart,
        // since -1 + 2000 would pass as the year 1999.
        year = year < 0 ? -1 : year + (year < 30 ? 2000 : 1900);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    }
    // The lower bounds also catch the -1 of a part that was not read. The month has to be in range
    // before it indexes the table of days.
    if (year < 1900 || month < 1 || month > 12 || day < 1) {
        return std::nullopt;
    }
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year and 1900 is not, so 29.02.2000 is accepted and 29.02.1900 stays text.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    return lxw_datetime{year, month, day, 0, 0, 0};
}

// One sheet with the widths of its columns kept as cells are written.
class Sheet {
public:
    // The book owns the worksheet and the formats, and closing it frees them; a Sheet keeps plain
    // pointers and must not write after that. The map of number formats belongs to the caller and
    // must outlive the Sheet.
    Sheet(lxw_workbook* book, lxw_worksheet* sheet, std::pair<lxw_format*, lxw_format*> headers,
          std::map<int, lxw_format*>* numbers, PrintFrame frame)
        : book_(book), sheet_(sheet), header_(headers.first), wrapped_(headers.second), numbers_(numbers),
          frame_(std::move(frame)) {}

    void Header(lxw_row_t row, lxw_col_t col, const std::string& text) {
        worksheet_write_string(sheet_, row, col, text.c_str(), header_);
        // Widths count characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, and byte
        // counts would make such columns twice as wide.
        Widen(col, CharCount(text) + 1);
    }
    // A header over a column of short numbers (an expert's name): wrapped onto lines of about
    // `chars` characters, so that the column stays as narrow as its numbers on paper.
    void NarrowHeader(lxw_row_t row, lxw_col_t col, const std::string& text, std::size_t chars) {
        worksheet_write_string(sheet_, row, col, text.c_str(), wrapped_);
        // With chars at 9, a name of 20 characters asks for a width of 9 and a name of 5 for 6.
        Widen(col, std::min(CharCount(text) + 1, chars));
    }
    // Spreadsheets do not grow a row for wrapped text written by the library: room for `lines` lines.
    void RowOfLines(lxw_row_t row, int lines) { worksheet_set_row(sheet_, row, 15.0 * lines, nullptr); }
    void Text(lxw_row_t row, lxw_col_t col, const std::string& text) {
        worksheet_write_string(sheet_, row, col, text.c_str(), nullptr);
        Widen(col, CharCount(text));
    }
    // A line of explanation: it may run over the empty cells to its right, so it sets no width.
    void Note(lxw_row_t row, lxw_col_t col, const std::string& text) {
        worksheet_write_string(sheet_, row, col, text.c_str(), nullptr);
    }
    // A value not finite is left out: the cell stays empty rather than holding a made-up number.
    void Number(lxw_row_t row, lxw_col_t col, long double value, int decimals, lxw_format* format = nullptr) {
        // The test follows the narrowing to double, so that a long double too large for a cell is
        // left out as well.
        const auto number = static_cast<double>(value);
        if (!std::isfinite(number)) {
            return;
        }
        // A format passed in replaces the one for the decimals entirely, so it has to bring its
        // own number pattern. The decimals then serve only to estimate the width.
        worksheet_write_number(sheet_, row, col, number, format ? format : Format(decimals));
        char buffer[64];
        // A longer number is cut to 63 characters here, which does not matter for the width, since
        // Finish caps that at 60.
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
        Widen(col, std::string_view(buffer).size());
    }
    // A date cell where the text reads as a date, the text itself otherwise.
    void Date(lxw_row_t row, lxw_col_t col, const std::string& text) {
        std::optional<lxw_datetime> date = DateOfText(text);
        if (!date) {
            Text(row, col, text);
            return;
        }
        // The map makes a null entry on first use. The reference stores the new format in it, so
        // later dates, on other sheets too, find it ready.
        auto& format = (*numbers_)[kDateFormat];
        if (!format) {
            format = workbook_add_format(book_);
            format_set_num_format(format, "dd.mm.yyyy");
        }
        worksheet_write_datetime(sheet_, row, col, &*date, format);
        Widen(col, 10);
    }
    void Integer(lxw_row_t row, lxw_col_t col, long long value, lxw_format* format = nullptr) {
        // Cells hold doubles, which are exact for whole numbers up to 2 to the power 53.
        worksheet_write_number(sheet_, row, col, static_cast<double>(value), format ? format : Format(0));
        Widen(col, std::to_string(value).size());
    }
    // Freezes the rows above `rows` and sets the column widths seen. On paper: A4 landscape, one page
    // wide, the last frozen row (the header) and the frozen column (the names) on every page.
    void Finish(lxw_row_t rows, lxw_col_t columns = 0) {
        worksheet_freeze_panes(sheet_, rows, columns);
        worksheet_set_landscape(sheet_);
        worksheet_set_paper(sheet_, 9); // A4
        // The 0 leaves the number of pages downwards open, so a long sheet shrinks to the paper's
        // width but not to a single page.
        worksheet_fit_to_pages(sheet_, 1, 0);
        // With six frozen rows, as on the group sheet, only row 5 (counted from 0) is repeated on
        // paper. Zero must be skipped: the type is unsigned, and rows - 1 would wrap round to a
        // huge number.
        if (rows > 0) {
            worksheet_repeat_rows(sheet_, rows - 1, rows - 1);
        }
        if (columns > 0) {
            worksheet_repeat_columns(sheet_, 0, columns - 1);
        }
        worksheet_set_header(sheet_, frame_.header.c_str());
        worksheet_set_footer(sheet_, frame_.footer.c_str());
        // Column widths are set last because only now is the widest content known. 9 characters
        // give 12.35; 3 would give 5.45 and are raised to 6, and very long names stop at 60.
        for (const auto& [col, chars] : widths_) {
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                 std::clamp(static_cast<double>(chars) * 1.15 + 2, 6.0, 60.0), nullptr);
        }
    }
    lxw_format* Format(int decimals) {
        // Works like the date format: one format per key for the whole book, made when first asked
        // for. The book owns it, so nothing here frees it.
        auto& format = (*numbers_)[decimals];
        if (!format) {
            format = workbook_add_format(book_);
            format_set_num_format(format, NumberFormat(decimals));
        }
        return format;
    }

private:
    void Widen(lxw_col_t col, std::size_t chars) { widths_[col] = std::max(widths_[col], chars); }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    lxw_format* header_;
    lxw_format* wrapped_;
    std::map<int, lxw_format*>* numbers_;
    PrintFrame frame_;
    // Characters of the widest content so far, by column. A column that holds nothing but notes
    // has no entry and keeps the default width.
    std::map<int, std::size_t> widths_;
    static constexpr int kDateFormat = -1; // the key of the date format beside the decimals' formats
};

// The workbook library writes to a named file only: a fresh temporary file, read back and removed.
class TemporaryFile {
public:
    // If no file could be created the path stays empty, which the caller must test before using
    // it.
    TemporaryFile() {
        if (const std::optional<fs::path> made = CreateNewTemporaryFile("zevo-pair", ".xlsx")) {
            path_ = made->string();
        }
    }
    ~TemporaryFile() {
        if (!path_.empty()) {
            // Passing an error code keeps remove from throwing out of a destructor; a file that
            // cannot be removed is left behind.
            std::error_code error;
            fs::remove(path_, error);
        }
    }
    const std::string& path() const {
        return path_;
    }

private:
    std::string path_;
};

// Three blocks share this sheet: the run's own figures at the top, the experts below them in
// columns 0 to 3, and the objects beside the experts in columns 5 and 6, with column 4 as the gap.
void WriteGroupSheet(Sheet& sheet, const AnalysisResults& results, const std::string& dateTime) {
    const AnalysedGroup& group = results.group;
    sheet.Header(0, 0, "Группа");
    sheet.Text(0, 1, group.code);
    sheet.Header(1, 0, "Дата");
    sheet.Text(1, 1, dateTime);
    sheet.Header(2, 0, "Коэффициент выбросов");
    sheet.Number(2, 1, group.outlierFactor, 2);
    sheet.Header(3, 0, "Энтропийный коэффициент конкордации");
    sheet.Number(3, 1, results.concordance.W, 3);

    // The figures end in row 3, so row 4 stays blank, the headers stand in row 5 and the first
    // expert and first object in row 6.
    constexpr lxw_row_t top = 5;
    sheet.Header(top, 0, "№");
    sheet.Header(top, 1, "Эксперт");
    sheet.Header(top, 2, "Код");
    sheet.Header(top, 3, "Дата оценки");
    sheet.Header(top, 5, "№");
    sheet.Header(top, 6, "Объект");
    for (std::size_t e = 0; e < group.experts.size(); ++e) {
        const auto row = static_cast<lxw_row_t>(top + 1 + e);
        sheet.Integer(row, 0, static_cast<long long>(e + 1));
        sheet.Text(row, 1, group.experts[e].name);
        sheet.Integer(row, 2, group.experts[e].code);
        sheet.Date(row, 3, group.experts[e].assessmentDate);
    }
    for (std::size_t k = 0; k < group.objectNames.size(); ++k) {
        const auto row = static_cast<lxw_row_t>(top + 1 + k);
        sheet.Integer(row, 5, static_cast<long long>(k + 1));
        sheet.Text(row, 6, group.objectNames[k]);
    }
    // Freezes the figures together with the header row, so both stay in view while a long list of
    // experts scrolls.
    sheet.Finish(top + 1);
}

// The columns are the object's name, one per expert, then seven figures, so the figures' place
// depends on m: with 3 experts, the points take columns 1 to 3 and the figures 4 to 10.
void WriteScoresSheet(Sheet& sheet, const AnalysisResults& results, lxw_format* outlier) {
    const ScoreTableResult& scores = results.scores;
    const std::vector<ExpertRow>& experts = results.group.experts;
    const std::vector<std::string>& objects = results.group.objectNames;
    const auto m = static_cast<lxw_col_t>(experts.size());
    sheet.Header(0, 0, "Объект");
    for (lxw_col_t e = 0; e < m; ++e) {
        sheet.NarrowHeader(0, static_cast<lxw_col_t>(1 + e), experts[e].name, 9);
    }
    // Sets the header's height for names wrapped at about 9 characters, which gives them three
    // lines.
    sheet.RowOfLines(0, 3);
    const char* figures[] = {"Сумма", "Среднее", "Вариация, %", "Ст. откл.", "Ранг", "%", "Доля, %"};
    for (lxw_col_t f = 0; f < 7; ++f) {
        sheet.Header(0, static_cast<lxw_col_t>(1 + m + f), figures[f]);
    }
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto row = static_cast<lxw_row_t>(1 + k);
        sheet.Text(row, 0, objects[k]);
        for (lxw_col_t e = 0; e < m; ++e) {
            // Points and outlier marks are indexed by expert first and by object second, the
            // transpose of the sheet's rows and columns. A missing mark counts as no outlier.
            if (e < scores.points.size() && k < scores.points[e].size()) {
                const bool marked =
                    e < scores.outliers.size() && k < scores.outliers[e].size() && scores.outliers[e][k];
                sheet.Integer(row, static_cast<lxw_col_t>(1 + e), scores.points[e][k],
                              marked ? outlier : nullptr);
            }
        }
        const lxw_col_t c = 1 + m;
        auto at = [k](const auto& values) {
            // A missing figure becomes NAN, which Number leaves out, so the seven calls below need
            // no size test of their own.
            return k < values.size() ? static_cast<long double>(values[k]) : NAN;
        };
        sheet.Number(row, c, at(scores.totals), 0);
        sheet.Number(row, c + 1, at(scores.means), 1);
        sheet.Number(row, c + 2, at(scores.variationPercent), 0);
        sheet.Number(row, c + 3, at(scores.sd), 2);
        sheet.Number(row, c + 4, at(scores.ranks), 1);
        sheet.Number(row, c + 5, at(scores.percent), 0);
        sheet.Number(row, c + 6, at(scores.percentShare), 2);
    }
    const auto last = static_cast<lxw_row_t>(1 + objects.size());
    // The report's "NЦик.тр", whose legend calls it circular triangles.
    sheet.Header(last, 0, "Циклические треугольники");
    for (lxw_col_t e = 0; e < m && e < scores.circularTriads.size(); ++e) {
        sheet.Integer(last, static_cast<lxw_col_t>(1 + e), scores.circularTriads[e]);
    }
    const ScoreTableResult::ColumnMeans& means = scores.columnMeans;
    // The means continue the row of triangle counts, each under the column it averages. There is
    // none for the share, so the seventh figure's cell stays empty.
    sheet.Number(last, 1 + m, means.total, 0);
    sheet.Number(last, 2 + m, means.mean, 1);
    sheet.Number(last, 3 + m, means.variationPercent, 0);
    sheet.Number(last, 4 + m, means.sd, 2);
    sheet.Number(last, 5 + m, means.rank, 1);
    sheet.Number(last, 6 + m, means.percent, 0);
    sheet.Note(last + 2, 0,
               "Выделены выбросы: |балл − среднее| > X·SD, X — коэффициент выбросов на первом листе.");
    sheet.Finish(1, 1);
}

void WriteGuilfordSheet(Sheet& sheet, const AnalysisResults& results) {
    sheet.Header(0, 0, "Ранг");
    sheet.Header(0, 1, "Объект");
    sheet.Header(0, 2, "Оценка, %");
    const std::vector<std::string>& objects = results.group.objectNames;
    // The rank is simply the entry's place in the ranking, so entries with equal scores still get
    // consecutive numbers.
    for (std::size_t k = 0; k < results.guilford.ranking.size(); ++k) {
        const GuilfordEntry& entry = results.guilford.ranking[k];
        const auto row = static_cast<lxw_row_t>(1 + k);
        sheet.Integer(row, 0, static_cast<long long>(k + 1));
        // An entry refers to its object by an index from 0, not by name. The sign is tested before
        // the cast, which would turn a negative index into a huge one. An index out of range costs
        // only the name: rank and score are still written.
        if (entry.object >= 0 && static_cast<std::size_t>(entry.object) < objects.size()) {
            sheet.Text(row, 1, objects[static_cast<std::size_t>(entry.object)]);
        }
        sheet.Number(row, 2, entry.score, 1);
    }
    sheet.Finish(1);
}

void WriteSharesSheet(Sheet& sheet, const AnalysisResults& results) {
    const std::vector<std::string>& objects = results.group.objectNames;
    const ShareMatrix& shares = results.shares;
    // Row i, column j: the share of experts who preferred the row's object to the column's.
    sheet.Header(0, 0, "Предпочтён ↓ / кому →");
    for (std::size_t j = 0; j < objects.size(); ++j) {
        sheet.Header(0, static_cast<lxw_col_t>(1 + j), objects[j]);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(1 + i);
        sheet.Header(row, 0, objects[i]);
        for (std::size_t j = 0; j < objects.size(); ++j) {
            // The diagonal stays empty, as an object is not compared with itself. Without experts
            // there are no shares either, and the matrix shows its headers alone.
            if (i != j && shares.experts > 0 && i < shares.counts.size() && j < shares.counts[i].size()) {
                sheet.Number(row, static_cast<lxw_col_t>(1 + j),
                             shares.Share(static_cast<int32_t>(i), static_cast<int32_t>(j)), 2);
            }
        }
    }
    // Below the matrix, in words: the report prints it the other way round.
    sheet.Note(static_cast<lxw_row_t>(objects.size() + 2), 0,
               std::string("Доля экспертов: ") + SharesCaption + ".");
    sheet.Finish(1, 1);
}

void WriteProbabilisticSheet(Sheet& sheet, const AnalysisResults& results) {
    const ProbabilisticResult& model = results.probabilistic;
    const std::vector<std::string>& objects = results.group.objectNames;
    const char* rows[] = {"Средние", "Отн.срд", "Реальн.", "Отн.вес"};
    // Matches the labels above by position, so the two arrays must be changed together. Pointers
    // avoid copying the values.
    const ObjectValues* values[] = {&model.means, &model.relativeMeans, &model.real, &model.relativeWeights};
    sheet.Header(0, 0, "Объект");
    for (lxw_col_t c = 0; c < 4; ++c) {
        sheet.Header(0, static_cast<lxw_col_t>(1 + c), rows[c]);
    }
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto row = static_cast<lxw_row_t>(1 + k);
        sheet.Text(row, 0, objects[k]);
        for (lxw_col_t c = 0; c < 4; ++c) {
            if (k < values[c]->size()) {
                sheet.Number(row, static_cast<lxw_col_t>(1 + c), (*values[c])[k], 2);
            }
        }
    }
    sheet.Finish(1, 1);
}

void WriteImportanceSheet(Sheet& sheet, const AnalysisResults& results) {
    const ImportanceResult& importance = results.importance;
    const std::vector<std::string>& objects = results.group.objectNames;
    sheet.Header(0, 0, "Объект");
    sheet.Header(0, 1, "Коэффициент");
    for (std::size_t k = 0; k < objects.size(); ++k) {
        sheet.Text(static_cast<lxw_row_t>(1 + k), 0, objects[k]);
        if (k < importance.coefficients.size()) {
            sheet.Number(static_cast<lxw_row_t>(1 + k), 1, importance.coefficients[k], 2);
        }
    }
    // One blank row separates these from the table: 5 objects fill rows 1 to 5, and the mean and
    // the power go to rows 7 and 8.
    const auto below = static_cast<lxw_row_t>(2 + objects.size());
    sheet.Header(below, 0, "Среднее значение");
    sheet.Number(below, 1, importance.mean, 2);
    sheet.Header(below + 1, 0, "Степень матрицы долей");
    sheet.Integer(below + 1, 1, importance.power);
    sheet.Finish(1);
}

// Two independent tables stand side by side, the objects' in columns 0 to 2 and the experts' in 4
// and 5. An object and an expert in the same row have nothing to do with each other, so sorting
// whole rows would mix them.
void WriteCompetenceSheet(Sheet& sheet, const AnalysisResults& results) {
    const CompetenceResult& competence = results.competence;
    const std::vector<std::string>& objects = results.group.objectNames;
    const std::vector<ExpertRow>& experts = results.group.experts;
    sheet.Header(0, 0, "Объект");
    sheet.Header(0, 1, "Среднее при равных компетенциях");
    sheet.Header(0, 2, "Среднее с учётом компетенций");
    sheet.Header(0, 4, "Эксперт");
    sheet.Header(0, 5, "Компетентность");
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto row = static_cast<lxw_row_t>(1 + k);
        sheet.Text(row, 0, objects[k]);
        if (k < competence.equalMeans.size()) {
            sheet.Number(row, 1, competence.equalMeans[k], 2);
        }
        if (k < competence.weightedMeans.size()) {
            sheet.Number(row, 2, competence.weightedMeans[k], 2);
        }
    }
    for (std::size_t e = 0; e < experts.size(); ++e) {
        const auto row = static_cast<lxw_row_t>(1 + e);
        sheet.Text(row, 4, experts[e].name);
        if (e < competence.competences.size()) {
            sheet.Number(row, 5, competence.competences[e], 2);
        }
    }
    sheet.Finish(1);
}

// The statistics sheet's p-values: four decimals, and below 0.0001, which would show as 0.0000, a
// power of ten.
void WritePValue(Sheet& sheet, lxw_row_t row, lxw_col_t col, const std::optional<double>& p) {
    if (p) {
        // 0.03 shows as 0.0300 and 0.00002 as 2.0E-05. The cell holds the full value either way;
        // only its display changes.
        sheet.Number(row, col, *p, 4, *p < 0.0001 ? sheet.Format(kScientific) : nullptr);
    }
}

// An absent figure leaves its cell empty, so that it cannot be read as a computed zero.
void WriteOptional(Sheet& sheet, lxw_row_t row, lxw_col_t col, const std::optional<double>& value,
                   int decimals) {
    if (value) {
        sheet.Number(row, col, *value, decimals);
    }
}

// One row per expert: consistency, fit to the Bradley-Terry scale and the preference for the left side.
lxw_row_t WriteExpertTable(Sheet& sheet, const AnalysisResults& results) {
    // Dereferenced without a test: the statistics must be present, which WriteExcelWorkbook checks
    // before it adds this sheet.
    const StatisticsResults& statistics = *results.statistics;
    const std::vector<ExpertRow>& experts = results.group.experts;
    const char* headers[] = {"Эксперт",
                             "Циклические триады",
                             "Наибольшее число",
                             "Дзета",
                             "p",
                             "Циклические треугольники (отчет)",
                             "Инфит",
                             "Аутфит",
                             "Выпадает",
                             "С большинством",
                             "Тау с остальными",
                             "Выбор левого",
                             "p (выбор левого)"};
    // The cells below use fixed column numbers, so a header put in between means renumbering those
    // after it.
    for (lxw_col_t c = 0; c < std::size(headers); ++c) {
        sheet.Header(0, c, headers[c]);
    }
    lxw_row_t row = 1;
    // The consistency figures decide how many rows there are. An expert without a loaded row is
    // shown by number.
    for (std::size_t e = 0; e < statistics.consistency.size(); ++e, ++row) {
        const ExpertConsistency& expert = statistics.consistency[e];
        sheet.Text(row, 0, e < experts.size() ? experts[e].name : std::to_string(e + 1));
        sheet.Integer(row, 1, expert.circularTriads);
        sheet.Integer(row, 2, expert.maximum);
        WriteOptional(sheet, row, 3, expert.zeta, 3);
        WritePValue(sheet, row, 4, expert.pValue);
        sheet.Integer(row, 5, expert.reportCount);
        // The fit figures come for all experts or not at all. Without them columns 6 to 10 stay
        // empty under their headers, and the columns to the right keep their place.
        if (statistics.expertFit && e < statistics.expertFit->size()) {
            const ExpertFitFigures& fit = (*statistics.expertFit)[e];
            WriteOptional(sheet, row, 6, fit.infit, 3);
            WriteOptional(sheet, row, 7, fit.outfit, 3);
            sheet.Text(row, 8, fit.misfit ? "да" : "нет");
            WriteOptional(sheet, row, 9, fit.modalAgreement, 3);
            WriteOptional(sheet, row, 10, fit.tauWithOthers, 3);
        }
        // Here each expert has an optional of their own, so one row may show the left-side share
        // while the next has blanks.
        if (e < statistics.positionBias.size() && statistics.positionBias[e]) {
            sheet.Number(row, 11, statistics.positionBias[e]->leftShare, 3);
            WritePValue(sheet, row, 12, statistics.positionBias[e]->pValue);
        }
    }
    // The first free row: 4 experts fill rows 1 to 4, and 5 is returned.
    return row;
}

// The group's figures, one a row: name, value, chi-square, degrees of freedom, p.
lxw_row_t WriteFigureTable(Sheet& sheet, const StatisticsResults& statistics, lxw_row_t row) {
    const char* headers[] = {"Показатель", "Значение", "Хи-квадрат", "Степени свободы", "p"};
    for (lxw_col_t c = 0; c < 5; ++c) {
        sheet.Header(row, c, headers[c]);
    }
    const AgreementFigures& agreement = statistics.agreement;
    // The label's call moves to the next row, and the values after it reuse that row. A figure
    // added without its own ++row would overwrite the one before.
    sheet.Text(++row, 0, "Коэффициент согласия u");
    WriteOptional(sheet, row, 1, agreement.u, 4);
    WriteOptional(sheet, row, 2, agreement.chiSquare, 2);
    WriteOptional(sheet, row, 3, agreement.df, 2);
    WritePValue(sheet, row, 4, agreement.pValue);
    sheet.Text(++row, 0, "Наименьший возможный u");
    WriteOptional(sheet, row, 1, agreement.minimum, 4);
    const RankConcordanceFigures& ranks = statistics.rankConcordance;
    sheet.Text(++row, 0, "Конкордация ранжировок W");
    WriteOptional(sheet, row, 1, ranks.w, 4);
    WriteOptional(sheet, row, 2, ranks.chiSquare, 2);
    // The degrees of freedom are a plain number, not an optional, so W decides whether they are
    // shown.
    if (ranks.w) {
        sheet.Integer(row, 3, ranks.df);
    }
    WritePValue(sheet, row, 4, ranks.pValue);
    // Without a baseline its four rows are dropped, not left blank, and what follows moves up. Its
    // p-value goes straight to column 4, as there is no chi-square to stand beside it.
    if (const std::optional<EntropyBaselineFigures>& baseline = statistics.entropyBaseline) {
        sheet.Text(++row, 0, "Энтропийная конкордация Wэ");
        sheet.Number(row, 1, baseline->observed, 4);
        WritePValue(sheet, row, 4, baseline->pValue);
        sheet.Text(++row, 0, "Wэ при случайных ответах: среднее");
        sheet.Number(row, 1, baseline->mean, 4);
        sheet.Text(++row, 0, "Wэ при случайных ответах: 95%-квантиль");
        sheet.Number(row, 1, baseline->quantile95, 4);
        sheet.Text(++row, 0, "Случайных групп");
        sheet.Integer(row, 1, baseline->samples);
    }
    if (const std::optional<ReliabilityFigures>& reliability = statistics.reliability) {
        sheet.Text(++row, 0, "Надежность разделения");
        WriteOptional(sheet, row, 1, reliability->ssr, 4);
        sheet.Text(++row, 0, "Индекс разделения");
        WriteOptional(sheet, row, 1, reliability->separation, 2);
        sheet.Text(++row, 0, "Надежность по половинам");
        WriteOptional(sheet, row, 1, reliability->splitHalf, 4);
    }
    const TransitivityFigures& transitivity = statistics.transitivity;
    const std::pair<const char*, int64_t> chains[] = {
        {"Цепочек i - j - k с долями не меньше 1/2", transitivity.chains},
        {"Нарушений слабой транзитивности", transitivity.weak},
        {"Нарушений умеренной транзитивности", transitivity.moderate},
        {"Нарушений сильной транзитивности", transitivity.strong}};
    for (const auto& [name, count] : chains) {
        sheet.Text(++row, 0, name);
        sheet.Integer(row, 1, count);
    }
    return row + 1;
}

// Holm-adjusted p-values of the Wald tests between the objects (row against column).
lxw_row_t WriteDifferenceTable(Sheet& sheet, const AnalysisResults& results, lxw_row_t row) {
    const std::optional<DifferenceFigures>& differences = results.statistics->differences;
    // The row goes back unchanged, so the next table closes the gap.
    if (!differences) {
        return row;
    }
    const std::vector<std::string>& names = results.group.shortObjectNames;
    // Stepping on before the header leaves the row passed in blank. Given 10, the header stands in
    // row 11 and three objects in rows 12 to 14, and 15 is returned.
    sheet.Header(++row, 0, "Различия: p с поправкой Холма");
    for (std::size_t j = 0; j < differences->adjustedPValues.size(); ++j) {
        sheet.Header(row, static_cast<lxw_col_t>(j + 1), j < names.size() ? names[j] : std::to_string(j + 1));
    }
    for (std::size_t i = 0; i < differences->adjustedPValues.size(); ++i) {
        // Short names and their numbers, so that the rows are not taken for the objects' table below.
        sheet.Text(++row, 0, std::to_string(i + 1) + ". " + (i < names.size() ? names[i] : std::string()));
        for (std::size_t j = 0; j < differences->adjustedPValues[i].size(); ++j) {
            // An absent p-value leaves its cell in the matrix empty.
            WritePValue(sheet, row, static_cast<lxw_col_t>(j + 1), differences->adjustedPValues[i][j]);
        }
    }
    return row + 1;
}

using NamedFit = std::pair<const char*, const std::optional<ScaleModelFit>*>;

// One row per object: each scale's estimate, standard error and worth, then the rank interval.
lxw_row_t WriteObjectTable(Sheet& sheet, const AnalysisResults& results, std::span<const NamedFit> fits,
                           lxw_row_t row) {
    const std::vector<std::string>& objects = results.group.objectNames;
    sheet.Header(++row, 0, "Объект");
    // The headers here and the values below walk the columns separately and must take equal steps:
    // none for an absent fit, two for one without worths, three for one with them. If only the
    // first of two fits has worths, they take columns 1 to 3 and 4 to 5, and the rank interval
    // goes to 6.
    lxw_col_t col = 1;
    for (const auto& [name, fit] : fits) {
        if (*fit) {
            sheet.Header(row, col++, std::string(name) + ": оценка");
            sheet.Header(row, col++, std::string(name) + ": ст. ошибка");
            if (!(*fit)->worths.empty()) {
                sheet.Header(row, col++, std::string(name) + ": сила");
            }
        }
    }
    const std::optional<DifferenceFigures>& differences = results.statistics->differences;
    if (differences) {
        sheet.Header(row, col, "Места (Брэдли–Терри)");
    }
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto objectRow = static_cast<lxw_row_t>(row + 1 + k);
        sheet.Text(objectRow, 0, objects[k]);
        col = 1;
        for (const auto& [name, fit] : fits) {
            if (!*fit) {
                continue;
            }
            // The pair holds a pointer to an optional, hence the double dereference, valid only
            // after the test above.
            const ScaleModelFit& model = **fit;
            if (k < model.abilities.size()) {
                sheet.Number(objectRow, col, model.abilities[k], 4);
            }
            if (k < model.standardErrors.size()) {
                sheet.Number(objectRow, col + 1, model.standardErrors[k], 4);
            }
            // Moves past the whole fit at once, so the worth belongs one column back, in the last
            // of its three. Without worths the size test below fails and nothing lands on the
            // standard error.
            col += model.worths.empty() ? 2 : 3;
            if (k < model.worths.size()) {
                sheet.Number(objectRow, col - 1, model.worths[k], 4);
            }
        }
        if (differences && k < differences->rankIntervals.size()) {
            // An interval from 3 to 5 is written as 3–5 and one from 2 to 2 as plain 2. Both go in
            // as text, so the column does not sort or add up as numbers.
            const auto [best, worst] = differences->rankIntervals[k];
            sheet.Text(objectRow, col,
                       best == worst ? std::to_string(best)
                                     : std::to_string(best) + "–" + std::to_string(worst));
        }
    }
    // Leaves a blank row: with the header in row 20, 5 objects fill rows 21 to 25, and 27 is
    // returned.
    return row + static_cast<lxw_row_t>(objects.size()) + 2;
}

// Unlike the two tables before it, this one puts its header in the very row it is given, because
// WriteObjectTable has already counted the gap.
void WriteFitTable(Sheet& sheet, std::span<const NamedFit> fits, lxw_row_t row) {
    const char* headers[] = {"Модель", "Оценки", "Отклонение G²", "Степени свободы", "p", "Итерации"};
    for (lxw_col_t c = 0; c < 6; ++c) {
        sheet.Header(row, c, headers[c]);
    }
    for (const auto& [name, fit] : fits) {
        if (!*fit) {
            continue;
        }
        // Moves on only for a fit that exists, so an absent model leaves no blank row.
        ++row;
        const ScaleModelFit& model = **fit;
        sheet.Text(row, 0, name);
        // A method other than maximum likelihood falls under the second label, so a new value of
        // FitMethod needs a branch here.
        sheet.Text(row, 1,
                   model.method == FitMethod::MaximumLikelihood ? "максимального правдоподобия"
                                                                : "с поправкой Ферта");
        WriteOptional(sheet, row, 2, model.deviance, 2);
        sheet.Integer(row, 3, model.df);
        WritePValue(sheet, row, 4, model.pValue);
        sheet.Integer(row, 5, model.iterations);
    }
}

// The significance tests and scale models with the decimals of their report section: ζ three, u, W and
// the scales four, χ² two, p four or a power of ten.
void WriteStatisticsSheet(Sheet& sheet, const AnalysisResults& results) {
    const StatisticsResults& statistics = *results.statistics;
    // These point into the results, which must stay alive while the tables are written. The order
    // given here is the order of the columns in the object table and of the rows in the fit table.
    const NamedFit fits[] = {{"Брэдли–Терри", &statistics.bradleyTerry},
                             {"Терстоун–Мостеллер", &statistics.thurstoneMosteller}};
    lxw_row_t row = WriteExpertTable(sheet, results);
    // The tables are stacked, and their lengths depend on the data, so each one starts from the
    // row the previous one returned. They also share columns: the widest content in any of them
    // sets the width for all.
    row = WriteFigureTable(sheet, statistics, row + 1);
    row = WriteDifferenceTable(sheet, results, row);
    row = WriteObjectTable(sheet, results, fits, row);
    WriteFitTable(sheet, fits, row);
    // Only the expert table's header is frozen and repeated on paper; the headers of the lower
    // tables scroll with their rows.
    sheet.Finish(1);
}

} // namespace

bool ExcelWorkbookAvailable() {
    return true;
}

Result<std::string> WriteExcelWorkbook(const AnalysisResults& results, const std::string& dateTime) {
    const Error failed{Tr("the workbook could not be written")};
    // Its destructor removes the file on every return below. The input stream is declared later
    // and therefore closes first, which matters where an open file cannot be removed.
    TemporaryFile file;
    if (file.path().empty()) {
        return Error{Tr("no temporary file for the workbook")};
    }
    lxw_workbook* book = workbook_new(file.path().c_str());
    if (!book) {
        return failed;
    }
    // The braces set the remaining properties to null, so only the title and the author are given.
    lxw_doc_properties properties{};
    const std::string title = "Анализ парных сравнений: " + results.group.code;
    // The library's struct takes non-const pointers. The title is a named variable because its
    // characters must still exist when the properties are set.
    properties.title = const_cast<char*>(title.c_str());
    properties.author = const_cast<char*>("ZEVO-Pair");
    workbook_set_properties(book, &properties);

    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xEEEEEE);
    format_set_bottom(header, LXW_BORDER_THIN);
    // Repeats the header's look and adds wrapping, since a cell takes a single format and two
    // cannot be combined.
    lxw_format* wrapped = workbook_add_format(book);
    format_set_bold(wrapped);
    format_set_bg_color(wrapped, 0xEEEEEE);
    format_set_bottom(wrapped, LXW_BORDER_THIN);
    format_set_text_wrap(wrapped);
    // Outliers: bold on a light orange with a frame, so that they stand out also without colour.
    lxw_format* outlier = workbook_add_format(book);
    format_set_bold(outlier);
    format_set_bg_color(outlier, 0xFBD5B5);
    format_set_font_color(outlier, 0x9C3D00);
    format_set_border(outlier, LXW_BORDER_THIN);
    // This format takes the place of the one for whole numbers, so the pattern is given again
    // here.
    format_set_num_format(outlier, "0");
    // Declared outside the sheets because each of them keeps a pointer to it.
    std::map<int, lxw_format*> numbers;

    auto add = [&](std::size_t index) {
        // Tabs appear in the order in which sheets are added, so the calls below go through the
        // names in ascending order. The same name serves as the tab's label and in the printed
        // header.
        return Sheet(book, workbook_add_worksheet(book, ExcelSheetNames[index]), {header, wrapped}, &numbers,
                     PrintFrameOf(results.group.code, ExcelSheetNames[index]));
    };
    Sheet group = add(0);
    WriteGroupSheet(group, results, dateTime);
    Sheet scores = add(1);
    WriteScoresSheet(scores, results, outlier);
    Sheet guilford = add(2);
    WriteGuilfordSheet(guilford, results);
    Sheet shares = add(3);
    WriteSharesSheet(shares, results);
    Sheet model = add(4);
    WriteProbabilisticSheet(model, results);
    Sheet importance = add(5);
    WriteImportanceSheet(importance, results);
    Sheet competence = add(6);
    WriteCompetenceSheet(competence, results);
    // The optional sheet comes last, so leaving it out does not shift the others.
    if (results.statistics) {
        Sheet statistics = add(7);
        WriteStatisticsSheet(statistics, results);
    }
    // The file is written here, so problems with the disk show up only now. The call also frees
    // the book with its sheets and formats; the Sheet objects are still in scope but must not be
    // used again.
    if (workbook_close(book) != LXW_NO_ERROR) {
        return failed;
    }
    // Binary mode matters: a workbook is a zip archive, and translated line ends would corrupt it
    // on Windows.
    std::ifstream in(file.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open sets the fail bit but not the end-of-file bit, and is caught here.
    if (!in.good() && !in.eof()) {
        return failed;
    }
    // An empty file reads without an error, so it needs a test of its own.
    if (bytes.empty()) {
        return failed;
    }
    return bytes;
}

} // namespace zevo
