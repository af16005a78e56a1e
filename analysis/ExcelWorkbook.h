#pragma once

#include <string>

#include "analysis/AnalysisResults.h"
#include "core/Result.h"

namespace zevo {

// The names of the workbook's sheets, in order; the last, "Статистика", only when the results hold the
// significance statistics.
inline constexpr const char* ExcelSheetNames[] = {
    "Эксперты и объекты",   "Баллы",    "Гилфорд",        "Доли",
    "Вероятностная модель", "Важность", "Компетентность", "Статистика",
};

// The results as an Excel workbook (the bytes of an .xlsx file): one sheet per table of the report, numbers
// stored at full precision and shown with the report's decimals, bold and frozen header rows, columns as
// wide as their texts. `dateTime` is the moment the first sheet names beside the group code, as the
// report's header writes it.
// Whether this build writes workbooks (it has libxlsxwriter); without it WriteExcelWorkbook refuses.
bool ExcelWorkbookAvailable();

Result<std::string> WriteExcelWorkbook(const AnalysisResults& results, const std::string& dateTime);

} // namespace zevo
