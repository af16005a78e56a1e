#include "statistics/PositionBias.h"

#include <algorithm>
#include <cmath>

namespace zevo {

double BinomialTestHalf(int32_t k, int32_t trials) {
    if (trials < 1 || k < 0 || k > trials) {
        return 1;
    }
    // Under 1/2 the distribution is symmetric: the outcomes no more likely than k are the two tails
    // beyond min(k, trials - k), and with k at the middle every outcome counts.
    const int32_t low = std::min(k, trials - k);
    if (2 * low == trials) {
        return 1;
    }
    double term = std::ldexp(1.0, -trials); // P(X = 0)
    double tail = 0;
    for (int32_t x = 0; x <= low; ++x) {
        tail += term;
        term = term * (trials - x) / (x + 1);
    }
    return std::min(1.0, 2 * tail);
}

std::optional<PositionBiasFigures> ComputePositionBias(int32_t leftChosen, int32_t questions) {
    if (questions < 1 || leftChosen < 0 || leftChosen > questions) {
        return std::nullopt;
    }
    return PositionBiasFigures{static_cast<double>(leftChosen) / questions,
                               BinomialTestHalf(leftChosen, questions)};
}

} // namespace zevo
