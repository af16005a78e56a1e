// The workbook writer of builds made without libxlsxwriter (the Windows cross-build, whose toolchain has
// no such library): every export is refused with a message that says why.
#include "analysis/ExcelWorkbook.h"
#include "core/Messages.h"

namespace zevo {

bool ExcelWorkbookAvailable() {
    return false;
}

Result<std::string> WriteExcelWorkbook(const AnalysisResults&, const std::string&) {
    return Error{
        Tr("this build of ZEVO-Pair has no Excel export: libxlsxwriter was missing when it was built")};
}

} // namespace zevo
