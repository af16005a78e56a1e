/*
 * Writes an outlier factor as short text and reads one back from what a user typed, checking the
 * characters before the number is converted and its range tested.
 */
#include "analysis/OutlierFactorText.h"

#include <cstdio>
#include <cstdlib>

#include "core/Defaults.h"
#include "core/Messages.h"
#include "core/Text.h"

namespace zevo {

std::string FactorText(double factor) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", factor);
    return buffer;
}

Result<double> ParseOutlierFactor(const std::string& text) {
    std::string normal = text;
    std::size_t separators = 0;
    bool digits = false;
    for (char& c : normal) {
        if (c == ',' || c == '.') {
            c = '.';
            ++separators;
        } else if (c >= '0' && c <= '9') {
            digits = true;
        } else {
            digits = false;
            separators = 2; // anything else makes it unreadable
            break;
        }
    }
    const Error bad{Tr("the outlier factor \"{0}\" is not a number from {1} to {2}", QuoteForMessage(text),
                       FactorText(MinOutlierFactor), FactorText(MaxOutlierFactor))};
    // Empty text, signs, blanks and exponents leave digits false; that test comes first, so
    // front() and back() never meet an empty string. "1,96" has become "1.96" and passes here,
    // while ".5", "2." and "1.2.3" are refused.
    if (!digits || separators > 1 || normal.front() == '.' || normal.back() == '.') {
        return bad;
    }
    const double value = std::strtod(normal.c_str(), nullptr);
    if (!(value >= MinOutlierFactor && value <= MaxOutlierFactor)) {
        return bad;
    }
    return value;
}

} // namespace zevo
