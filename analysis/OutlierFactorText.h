#pragma once

#include <string>

#include "core/Result.h"

namespace zevo {

// A factor as the help and the messages show it: 1.96, 1, 3.
std::string FactorText(double factor);

// The outlier factor as a user types it on the command line or in a query: digits with a point or a
// comma before the decimals, from MinOutlierFactor to MaxOutlierFactor; anything else is refused with a
// message that quotes it.
Result<double> ParseOutlierFactor(const std::string& text);

} // namespace zevo
