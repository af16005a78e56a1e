#pragma once

#include <cstdint>

#include "statistics/StatisticsResults.h"

namespace zevo {

// The exact two-sided binomial p-value of k successes in `trials` against 1/2: the probability of every
// outcome no more likely than k (as R's binom.test).
double BinomialTestHalf(int32_t k, int32_t trials);

// One expert's share of questions answered with the object shown on the left, and its binomial test;
// absent without questions.
std::optional<PositionBiasFigures> ComputePositionBias(int32_t leftChosen, int32_t questions);

} // namespace zevo
