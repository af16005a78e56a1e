// Reads the fuzz input as a CSV of judgements (after a first byte that picks the model: 0 the default,
// 1 bt, 2 davidson, 3 tm) and fits the scale model as `zevo-pair scale` does. Whatever it accepts must
// give finite abilities and standard errors (the first 0), worths that sum to 1, a JSON that parses, and
// a text in UTF-8 whose numbers never print as nan or inf.
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "analysis/ScaleAnalysis.h"
#include "core/LocaleServices.h"
#include "files/JudgementCsv.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto locale = CreateLocaleServices("ru_RU");
    if (size < 1) {
        return 0;
    }
    std::optional<JudgementModel> model;
    switch (data[0] % 4) {
    case 1:
        model = JudgementModel::BradleyTerry;
        break;
    case 2:
        model = JudgementModel::Davidson;
        break;
    case 3:
        model = JudgementModel::ThurstoneMosteller;
        break;
    default:
        break;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Result<JudgementSet> set = ParseJudgementTable(bytes, "j.csv", *locale);
    if (!set) {
        return 0;
    }
    fuzz::Require(CheckOneJudgementPerPair(set.value()).ok(), "the reader refuses a pair judged twice");
    const Result<ScaleResults> scale = ComputeScale(set.value(), model, "j.csv");
    if (!scale) {
        return 0;
    }
    const JudgementFit& fit = scale->fit;
    fuzz::Require(fit.abilities.size() == set->objectNames.size(), "an ability per object");
    fuzz::Require(fit.abilities[0] == 0 && fit.standardErrors[0] == 0, "the first object is the reference");
    double total = 0;
    for (std::size_t k = 0; k < fit.abilities.size(); ++k) {
        fuzz::Require(std::isfinite(fit.abilities[k]) && std::isfinite(fit.standardErrors[k]) &&
                          fit.standardErrors[k] >= 0,
                      "finite abilities and standard errors");
        total += fit.worths.empty() ? 0 : fit.worths[k];
    }
    fuzz::Require(fit.worths.empty() || std::fabs(total - 1) < 1e-9, "the worths sum to 1");
    fuzz::Require(std::isfinite(fit.deviance), "a finite deviance");
    const nlohmann::json json = nlohmann::json::parse(ScaleJson(scale.value()));
    fuzz::Require(json["format"] == "zevo-pair-scale/1", "the JSON names its format");
    const std::string text = ScaleText(scale.value(), locale->DecimalSeparator());
    fuzz::Require(fuzz::IsValidUtf8(text), "the text is UTF-8");
    // A name the input gave may spell "nan" or "inf" itself.
    bool inputHasMark = false;
    for (const std::string& name : set->objectNames) {
        inputHasMark = inputHasMark || fuzz::HasNonFiniteMark(name);
    }
    for (const JudgingExpert& expert : set->experts) {
        inputHasMark = inputHasMark || fuzz::HasNonFiniteMark(expert.name);
    }
    fuzz::Require(inputHasMark || !fuzz::HasNonFiniteMark(text),
                  "no number of the text prints as nan or inf");
    fuzz::Require(ScaleCsv(scale.value()).starts_with("\xEF\xBB\xBF"), "the CSV has its byte-order mark");
    return 0;
}
