#pragma once

#include <nlohmann/json.hpp>

#include "statistics/StatisticsResults.h"

namespace zevo {

// The "statistics" member of the JSON results: every figure of the significance step, null where it is
// absent; object and expert indices count from 0.
nlohmann::ordered_json StatisticsToJson(const StatisticsResults& statistics);

} // namespace zevo
