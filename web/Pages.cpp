/*
 * Serves the files compiled into the program by exact name: each public lookup first checks the
 * name against its own short list and only then searches the embedded table, so a name from the
 * other list gives nullopt.
 */
#include "web/Pages.h"

#include "EmbeddedPages.h"

namespace zevo {

namespace {

// Whatever is neither .html nor .css counts as a script, which holds because the lists below admit
// only .js besides.
std::string_view TypeOf(std::string_view name) {
    if (name.ends_with(".html")) {
        return "text/html; charset=utf-8";
    }
    if (name.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    return "text/javascript; charset=utf-8";
}

std::optional<PageAsset> Find(std::string_view name) {
    for (const pages::Embedded& page : pages::All) {
        if (page.name == name) {
            return PageAsset{TypeOf(name), page.body};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PageAsset> AnalystAsset(std::string_view name) {
    if (name == "index.html" || name == "app.js" || name == "style.css") {
        return Find(name);
    }
    return std::nullopt;
}

std::optional<PageAsset> ExpertAsset(std::string_view name) {
    if (name == "questionnaire.html" || name == "questionnaire.js" || name == "style.css") {
        return Find(name);
    }
    return std::nullopt;
}

} // namespace zevo
