// The RTF report read back by a reader of RTF's own grammar: groups balanced, every control word one
// that RTF 1.9 defines and the writer means to use, and the body's text decoded (\uN with its fallback
// skipped, \'hh as Windows-1251) into exactly the report's lines.
#include "analysis/RtfReport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "core/Text.h"
#include "core/Windows1251.h"

namespace zevo {
namespace {

// The control words of RTF 1.9 this document may hold; anything else is a fault of the writer.
const std::set<std::string> kKnownWords = {
    "rtf",     "ansi",    "ansicpg",  "deff",      "uc",      "fonttbl", "f",          "fmodern",
    "fswiss",  "fprq",    "fcharset", "info",      "title",   "paperw",  "paperh",     "margl",
    "margr",   "margt",   "margb",    "landscape", "sectd",   "pgwsxn",  "pghsxn",     "lndscpsxn",
    "headery", "footery", "header",   "footer",    "pard",    "plain",   "ql",         "qc",
    "fs",      "par",     "field",    "fldinst",   "fldrslt", "u",       "nowidctlpar"};

struct Parsed {
    std::string error;              // empty when the grammar holds
    std::vector<std::string> lines; // the body's paragraphs as UTF-8
    std::set<std::string> words;    // every control word seen
    std::string header;             // the page header's text
    bool pageField = false;         // a PAGE field in the footer
};

// A reader of the document's grammar: a group is "{...}", a control word "\letters" with an optional
// signed number and one optional space, a control symbol "\" and one non-letter.
Parsed ParseRtf(std::string_view rtf) {
    Parsed parsed;
    struct Group {
        std::string destination; // the group's first control word
        int uc = 1;
    };
    std::vector<Group> stack;
    std::string paragraph;
    int skip = 0;                 // fallback characters still to skip after \uN
    auto destination = [&stack] { // the innermost named destination
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!it->destination.empty() && it->destination != "field" && it->destination != "fldrslt") {
                return it->destination;
            }
        }
        return std::string();
    };
    auto text = [&](const std::string& utf8) {
        if (skip > 0) {
            --skip;
            return;
        }
        const std::string where = destination();
        if (where == "rtf") {
            paragraph += utf8;
        } else if (where == "header") {
            parsed.header += utf8;
        }
    };
    bool first = false;            // the next control word names the group
    std::vector<char16_t> pending; // a high surrogate waiting for its low half
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(Group{"", stack.empty() ? 1 : stack.back().uc});
            first = true;
            skip = 0;
        } else if (c == '}') {
            if (stack.empty()) {
                parsed.error = "a } without its {";
                return parsed;
            }
            stack.pop_back();
            if (stack.empty() && i + 1 < rtf.size() && rtf.substr(i + 1) != "\n") {
                parsed.error = "text after the document's group";
                return parsed;
            }
        } else if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[++i];
            if ((next >= 'a' && next <= 'z')) {
                std::string word;
                while (i < rtf.size() && rtf[i] >= 'a' && rtf[i] <= 'z') {
                    word += rtf[i++];
                }
                std::string number;
                if (i < rtf.size() && rtf[i] == '-') {
                    number += rtf[i++];
                }
                while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9') {
                    number += rtf[i++];
                }
                if (i >= rtf.size() || rtf[i] != ' ') {
                    --i; // the delimiter belongs to what follows
                }
                if (stack.empty()) {
                    parsed.error = "\\" + word + " outside the document's group";
                    return parsed;
                }
                if (!kKnownWords.contains(word)) {
                    parsed.error = "unknown control word \\" + word;
                    return parsed;
                }
                parsed.words.insert(word);
                if (std::exchange(first, false)) {
                    stack.back().destination = word;
                }
                if (word == "uc") {
                    stack.back().uc = std::stoi(number);
                } else if (word == "par" && destination() == "rtf") {
                    parsed.lines.push_back(std::exchange(paragraph, {}));
                } else if (word == "u") {
                    int value = std::stoi(number);
                    const auto unit = static_cast<char16_t>(value < 0 ? value + 0x10000 : value);
                    std::string utf8;
                    if (unit >= 0xD800 && unit < 0xDC00) {
                        pending.push_back(unit);
                    } else if (unit >= 0xDC00 && unit < 0xE000 && !pending.empty()) {
                        AppendUtf8(utf8, 0x10000 + ((pending.back() - 0xD800) << 10) + (unit - 0xDC00));
                        pending.clear();
                    } else {
                        AppendUtf8(utf8, unit);
                    }
                    if (!utf8.empty()) {
                        text(utf8);
                    }
                    skip = stack.back().uc;
                }
                continue;
            }
            first = false;
            if (next == '\'') {
                if (i + 2 >= rtf.size()) {
                    parsed.error = "a cut \\'";
                    return parsed;
                }
                const std::string byte(
                    1, static_cast<char>(std::stoi(std::string(rtf.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
                text(Windows1251ToUtf8(byte));
            } else if (next == '*') {
                // an optional destination: what follows names it
                first = true;
            } else if (next == '\\' || next == '{' || next == '}') {
                text(std::string(1, next));
            } else {
                parsed.error = std::string("unknown control symbol \\") + next;
                return parsed;
            }
        } else if (c == '\n' || c == '\r') {
            // line breaks of the file are no text
        } else {
            if (static_cast<unsigned char>(c) >= 0x80) {
                parsed.error = "a byte above 127 in the file";
                return parsed;
            }
            if (destination() == "fldinst" && c != ' ') {
                parsed.pageField = parsed.pageField || rtf.substr(i, 4) == "PAGE";
            }
            first = false;
            text(std::string(1, c));
        }
    }
    if (!stack.empty()) {
        parsed.error = "groups left open: " + std::to_string(stack.size());
    }
    return parsed;
}

TEST(RtfReport, ReadsBackAsTheReportsLinesUnderItsOwnGrammar) {
    const std::vector<std::vector<std::string>> cases = {
        {"plain ASCII", "", "   three leading spaces", "trailing  "},
        {"       Анализ парных сравнений для группы: Кофейня", "Сpедние  Xcp. NЦик.тр", "Ёё №"},
        {"braces {and} back\\slashes \\par {\\b not bold}"},
        {"beyond Windows-1251: ∑ 中文 😀 (a pair of surrogates)", "€ is in it"},
        {std::string(300, 'x')},
        {},
    };
    for (const std::vector<std::string>& lines : cases) {
        const std::string rtf = WriteRtfReport(lines, "Код {группы}", "25.12.2026 17:00:00");
        const Parsed parsed = ParseRtf(rtf);
        ASSERT_EQ(parsed.error, "") << rtf;
        EXPECT_EQ(parsed.lines, lines) << rtf;
        EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"));
        EXPECT_EQ(parsed.header, "Анализ парных сравнений · группа Код {группы} · 25.12.2026 17:00:00");
        EXPECT_TRUE(parsed.pageField);
        EXPECT_TRUE(parsed.words.contains("fonttbl"));
        EXPECT_NE(rtf.find("Courier New;"), std::string::npos);
    }
}

TEST(RtfReport, NonAsciiTextCarriesItsWindows1251ByteBesideTheUnicode) {
    const std::vector<std::string> lines = {"Ая€∑"};
    const std::string rtf = WriteRtfReport(lines, "G", "d");
    EXPECT_NE(rtf.find("\\u1040\\'c0\\u1103\\'ff\\u8364\\'88\\u8721?"), std::string::npos) << rtf;
}

// The widest line decides the size: at most 10 points, smaller to fit A4's width, landscape where
// portrait would need less than 7 points (as the PDF's pages).
TEST(RtfReport, TheWidestLineFitsThePage) {
    struct Case {
        std::size_t widest;
        bool landscape;
        int halfPoints;
    };
    const Case cases[] = {{40, false, 20}, {95, false, 17}, {115, false, 14},
                          {125, true, 19}, {200, true, 12}, {1000, true, 2}};
    for (const Case& c : cases) {
        const std::vector<std::string> lines = {"short", std::string(c.widest, '-')};
        const RtfPageSetup setup = RtfPageSetupFor(lines);
        EXPECT_EQ(setup.landscape, c.landscape) << c.widest;
        EXPECT_EQ(setup.halfPoints, c.halfPoints) << c.widest;
        const double pageTwips = (setup.landscape ? 16838 : 11906) - 2 * 850;
        EXPECT_LE(static_cast<double>(c.widest) * 0.6 * setup.halfPoints * 10, pageTwips) << c.widest;
        const std::string rtf = WriteRtfReport(lines, "G", "d");
        EXPECT_EQ(rtf.find("\\lndscpsxn") != std::string::npos, c.landscape);
        EXPECT_NE(rtf.find("\\fs" + std::to_string(c.halfPoints) + " "), std::string::npos);
    }
}

} // namespace
} // namespace zevo
