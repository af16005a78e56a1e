#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "statistics/JudgementModels.h"

namespace zevo {

// zevo-pair scale PATH [--model bt|davidson|tm] [--format text|json|csv] [--output FILE]

enum class ScaleFormat { Text, Json, Csv };

struct ScaleRequest {
    std::string path;
    std::optional<JudgementModel> model; // absent: Davidson with ties, Bradley-Terry without
    ScaleFormat format = ScaleFormat::Text;
    std::optional<std::string> output;
};

// The value of --model or --format; an error names the value and the choices.
Result<JudgementModel> ParseScaleModel(const std::string& text);
Result<ScaleFormat> ParseScaleFormat(const std::string& text);

// Runs the command, after the command line's checks before reading (the path exists, the output is no
// file that is read and no answer file of the group read); returns 0 on success, 1 when the input is
// refused (the message on `err`, nothing written).
int RunScaleCommand(const ScaleRequest& request, const CipherKey& key, const LocaleServices& locale,
                    std::ostream& out, std::ostream& err);

// The help text, indented as the help shows it.
extern const char* const ScaleHelp;

} // namespace zevo
