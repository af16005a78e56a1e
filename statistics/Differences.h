#pragma once

#include <span>
#include <vector>

#include "statistics/StatisticsResults.h"

namespace zevo {

// Wald tests of every pair of n objects' abilities from their full n x n covariance, Holm's step-down
// adjustment over the n(n - 1)/2 pairs at level alpha, and each object's simultaneous rank interval.
DifferenceFigures ComputeDifferences(std::span<const double> abilities,
                                     const std::vector<std::vector<double>>& covariance, double alpha = 0.05);

} // namespace zevo
