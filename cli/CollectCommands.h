#pragma once

#include <iosfwd>
#include <string>

#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "files/CsvDialect.h"

namespace zevo {

// The command line's import and export of judgements as CSV. Each returns the exit status: 0 on
// success, 1 when the input is refused (the message on `err`, nothing written).

// zevo-pair import FILE.csv --output-dir GROUP_FOLDER
int RunImportCommand(const std::string& csvFile, const std::string& outputDir, const CipherKey& key,
                     const LocaleServices& locale, std::ostream& err);

// zevo-pair export PATH --output FILE.csv [--separator S] [--encoding E], PATH as for report.
int RunExportCommand(const std::string& path, const std::string& output, const CipherKey& key,
                     const LocaleServices& locale, std::ostream& err, const CsvDialect& dialect = {});

// Their help texts, indented as the help shows them.
extern const char* const CollectImportHelp;
extern const char* const CollectExportHelp;

} // namespace zevo
