#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/AnalysisState.h"

namespace zevo {

// One judgement of a pair: `expert` compared objects `first` and `second` (0-based, different) and
// preferred the first (outcome 1), the second (0) or neither (0.5, a tie). The figures over the
// Bradley-Terry fit read judgements in this form, so that groups with ties or with pairs left out can
// be given to them as well as the complete groups of answer files.
struct ScoredJudgement {
    int32_t expert = 0;
    int32_t first = 0;
    int32_t second = 0;
    double outcome = 0;
};

// The judgements of a decoded group: every expert's every pair (i, j), i < j, in answer order.
std::vector<ScoredJudgement> JudgementsOfGroup(const AnalysisState& state);

// [expert][object] = the points the expert gave the object: the outcome to the first, its complement to
// the second.
std::vector<std::vector<double>> PointsOfExperts(std::span<const ScoredJudgement> judgements, int32_t m, int32_t n);

} // namespace zevo
