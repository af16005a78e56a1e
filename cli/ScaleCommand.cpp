/*
 * Fits a scale to the judgements at a path and prints it in the requested format. The two parsers
 * turn command-line words into enum values, while RunScaleCommand takes a ready request through
 * reading, fitting and rendering into one string. A failure in reading or fitting ends the command
 * before anything is rendered.
 */
#include "cli/ScaleCommand.h"

#include <ostream>

#include "analysis/GroupSource.h"
#include "analysis/ScaleAnalysis.h"
#include "cli/CommandOutput.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/LineBuffer.h"

namespace zevo {

// The words for --model and --format are written out again here, so a new choice has to be added
// both to its parser below and to this text.
const char* const ScaleHelp = TrMark(
    "  scale PATH [--model bt|davidson|tm] [--format text|json|csv] [--output FILE]\n"
    "                  Fit a scale model to judgements with ties and pairs left out, of up to 2,000\n"
    "                  objects and 20,000 experts. PATH is a group folder or an answer file in one\n"
    "                  (answer files of either form), a CSV of judgements (*.csv, as import reads it),\n"
    "                  or a group data file. Prints the design, the model's abilities, standard errors\n"
    "                  and worths, and each expert's judgements, ties and circular triads.\n"
    "                  --model M     bt: Bradley-Terry, a tie half a win for each side; davidson:\n"
    "                                Davidson's model of ties (needs a tie); tm: Thurstone-Mosteller\n"
    "                                Case V. Default: davidson when there is a tie, else bt.\n"
    "                  --format F    text (the default, in Russian), json (\"zevo-pair-scale/1\") or\n"
    "                                csv (one row per object)\n"
    "                  --output FILE write to FILE (UTF-8) instead of standard output\n");

// Only the exact lower-case words match, so "BT" is an error. An omitted --model has no word here:
// the request's `model` stays empty and goes to ComputeScale that way.
Result<JudgementModel> ParseScaleModel(const std::string& text) {
    if (text == "bt") {
        return JudgementModel::BradleyTerry;
    }
    if (text == "davidson") {
        return JudgementModel::Davidson;
    }
    if (text == "tm") {
        return JudgementModel::ThurstoneMosteller;
    }
    return Error{Tr("the model \"{0}\" is not bt, davidson or tm", QuoteForMessage(text))};
}

Result<ScaleFormat> ParseScaleFormat(const std::string& text) {
    if (text == "text") {
        return ScaleFormat::Text;
    }
    if (text == "json") {
        return ScaleFormat::Json;
    }
    if (text == "csv") {
        return ScaleFormat::Csv;
    }
    return Error{Tr("the format \"{0}\" is not text, json or csv", QuoteForMessage(text))};
}

int RunScaleCommand(const ScaleRequest& request, const CipherKey& key, const LocaleServices& locale,
                    std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = PathFromUtf8(request.path);
    LineBuffer buffer;
    Result<JudgementSet> set = ReadJudgementsAt(path, key, locale, buffer);
    if (!set) {
        return RefuseCommand(err, set.error());
    }
    Result<ScaleResults> results = ComputeScale(set.value(), request.model, DisplayPath(path));
    if (!results) {
        return RefuseCommand(err, results.error());
    }
    std::string bytes;
    // There is no default case: a new ScaleFormat value without a case of its own would leave
    // `bytes` empty. Only the text form is given the locale's decimal separator.
    switch (request.format) {
    case ScaleFormat::Text:
        bytes = ScaleText(results.value(), locale.DecimalSeparator());
        break;
    case ScaleFormat::Json:
        bytes = ScaleJson(results.value());
        break;
    case ScaleFormat::Csv:
        bytes = ScaleCsv(results.value());
        break;
    }
    // The pointer is null when no output file was named; otherwise it points into `request`, which
    // outlives the call.
    return EmitCommandOutput(request.output ? &*request.output : nullptr, bytes, bytes, out, err);
}

} // namespace zevo
