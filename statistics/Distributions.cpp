/*
 * Tail probabilities and density for the tests' p-values, computed from erfc, exp and Boost's
 * incomplete gamma function, with no shared state beyond errno.
 */
#include "statistics/Distributions.h"

#include <cmath>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/gamma.hpp>

namespace zevo {
namespace {

// Errors are reported through errno instead of exceptions; an underflow is simply zero.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>>;

constexpr double kSqrtHalf = 0.707106781186547524400844362104849039;
constexpr double kInvSqrtTwoPi = 0.398942280401432677939946059934381868;

} // namespace

double ChiSquareUpperTail(double x, double df) {
    // Negated so that a NaN fails the comparison too and gives 1.
    if (!(df > 0) || !std::isfinite(df)) {
        return 1;
    }
    if (!(x > 0)) {
        return 1;
    }
    if (!std::isfinite(x)) {
        return 0;
    }
    // The tail is Q(df/2, x/2); with df = 2 it is exp(-x/2), so x = 6 gives about 0.0498.
    const double q = boost::math::gamma_q(df / 2, x / 2, QuietPolicy());
    // Under the errno policy a failed evaluation can come back non-finite; the side of the mean,
    // df, then picks the limit.
    if (!std::isfinite(q)) {
        return x > df ? 0 : 1;
    }
    return q < 0 ? 0 : (q > 1 ? 1 : q);
}

double NormalCdf(double x) {
    return 0.5 * std::erfc(-x * kSqrtHalf);
}

double NormalUpperTail(double x) {
    // Not 1 - NormalCdf(x), which would round to 0 by x = 9.
    return 0.5 * std::erfc(x * kSqrtHalf);
}

double NormalDensity(double x) {
    return kInvSqrtTwoPi * std::exp(-0.5 * x * x);
}

} // namespace zevo
