/*
 * Turns a CSV of judgements into a group's answer files and a group back into CSV, leaving parsing
 * and writing to the functions it calls. Both commands convert their UTF-8 operands to paths and
 * end a failed step through RefuseCommand, so status and message form stay uniform. Export keeps a
 * fixed order: read the group, check its names, then write.
 */
#include "cli/CollectCommands.h"

#include <ostream>

#include "analysis/ScaleAnalysis.h"
#include "cli/CommandOutput.h"
#include "core/Messages.h"
#include "files/FileIO.h"
#include "files/JudgementCsv.h"
#include "files/LineBuffer.h"

namespace zevo {

// Adjacent literals join into one string, so a printed line ends only at \n: the piece ending in
// "left a " and the next, "pair\n", show as one line.
const char* const CollectImportHelp = TrMark(
    "  import FILE.csv --output-dir GROUP_FOLDER\n"
    "                  Write one answer file per expert of a CSV of judgements, one per row, with the\n"
    "                  header expert,code,date,first,second,winner (any order and case; extra columns\n"
    "                  are ignored; the Russian names эксперт,код,дата,первый,второй,победитель too),\n"
    "                  comma or semicolon separated, UTF-8 or Windows-1251. An expert judges a pair at\n"
    "                  most once; the winner \"=\", \"ничья\" or \"tie\" is a tie. An expert who left a "
    "pair\n"
    "                  out or tied one gets an answer file of the extended form, which only scale reads.\n"
    "                  The folder is created when missing and must hold no answer files.\n");

// The defaults named here have to match a default-built CsvDialect, which RunExportCommand uses
// when its caller passes none.
const char* const CollectExportHelp = TrMark(
    "  export PATH --output FILE.csv\n"
    "                  Write the judgements of a group (PATH as for scale) as such a CSV, one row per\n"
    "                  expert and pair judged, the winner \"=\" for a tie.\n"
    "                  --separator S \",\" (the default) or \";\" (what a spreadsheet under a Russian\n"
    "                                locale expects)\n"
    "                  --encoding E  utf-8 with a byte-order mark (the default) or windows-1251\n");

int RunImportCommand(const std::string& csvFile, const std::string& outputDir, const CipherKey& key,
                     const LocaleServices& locale, std::ostream& err) {
    LineBuffer buffer;
    if (Status imported =
            ImportJudgementCsv(PathFromUtf8(csvFile), PathFromUtf8(outputDir), key, locale, buffer);
        !imported) {
        return RefuseCommand(err, imported.error());
    }
    return CommandSucceeded;
}

int RunExportCommand(const std::string& path, const std::string& output, const CipherKey& key,
                     const LocaleServices& locale, std::ostream& err, const CsvDialect& dialect) {
    LineBuffer buffer;
    // As scale reads it: ties and pairs left out of answer files of the extended form are exported too.
    Result<JudgementSet> set = ReadJudgementsAt(PathFromUtf8(path), key, locale, buffer);
    if (!set) {
        return RefuseCommand(err, set.error());
    }
    // A vector keeps repeated names and codes, so the check below sees each expert as read.
    std::vector<std::pair<std::string, int32_t>> experts;
    for (const JudgingExpert& expert : set->experts) {
        experts.emplace_back(expert.name, expert.code);
    }
    // Runs before ExportJudgementSet is called, so a refusal here leaves an existing output file
    // as it was.
    if (Status exportable = CheckExportable(set->objectNames, experts, locale); !exportable) {
        // The check is not given the output path, so the message gains it here; the other errors
        // pass through unchanged.
        return RefuseCommand(err, Error{Tr("Cannot export to {0}: {1}", DisplayPath(PathFromUtf8(output)),
                                    exportable.error().message)});
    }
    if (Status written = ExportJudgementSet(PathFromUtf8(output), set.value(), dialect); !written) {
        return RefuseCommand(err, written.error());
    }
    return CommandSucceeded;
}

} // namespace zevo
