#pragma once

namespace zevo {

// P(X >= x) for X chi-square on `df` degrees of freedom (df > 0); 1 for x <= 0. Always a finite number
// in [0, 1].
double ChiSquareUpperTail(double x, double df);

// The standard normal distribution function, its complement and density, accurate in the far tails.
long double NormalCdf(long double x);
long double NormalUpperTail(long double x);
long double NormalDensity(long double x);

} // namespace zevo
