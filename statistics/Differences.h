#pragma once

#include <span>
#include <vector>

#include "statistics/StatisticsResults.h"

namespace zevo {

// What of the tests to keep: every matrix, or for a large scale (millions of pairs) only which pairs are
// told apart and the rank intervals, with z, the p-values and the adjusted p-values left empty.
enum class DifferenceDetail { Whole, Signs };

// Wald tests of every pair of n objects' abilities from their full n x n covariance, Holm's step-down
// adjustment over the n(n - 1)/2 pairs at level alpha, and each object's simultaneous rank interval.
DifferenceFigures ComputeDifferences(std::span<const double> abilities,
                                     const std::vector<std::vector<double>>& covariance, double alpha = 0.05,
                                     DifferenceDetail detail = DifferenceDetail::Whole);

} // namespace zevo
