#pragma once

#include <optional>
#include <string_view>

namespace zevo {

// A page, style sheet or script of the browser's side, compiled into the program.
struct PageAsset {
    std::string_view contentType;
    std::string_view body;
};

// The analyst's workspace by name ("index.html", "app.js", "style.css"), and the expert's
// questionnaire ("questionnaire.html", "questionnaire.js", "style.css").
std::optional<PageAsset> AnalystAsset(std::string_view name);
std::optional<PageAsset> ExpertAsset(std::string_view name);

} // namespace zevo
