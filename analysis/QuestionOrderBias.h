#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ExpertRow.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// Per expert, whether the expert favoured the object shown on the left, where the order and the sides
// of the questions are known: `questionOrders[e]` a form number (as the form-number reader accepts it,
// check digit included) of n objects, from whose seed the questions were drawn. Absent for every other
// expert, and for all when `questionOrders` is empty (a group data file keeps no form numbers).
std::vector<std::optional<PositionBiasFigures>>
PositionBiasOfExperts(std::span<const ExpertRow> experts, std::span<const std::string> questionOrders,
                      int32_t n);

} // namespace zevo
