#pragma once

namespace zevo {

// P(X >= x) for X chi-square on `df` degrees of freedom (df > 0); 1 for x <= 0. Always a finite number
// in [0, 1].
double ChiSquareUpperTail(double x, double df);

// The standard normal distribution function, its complement and density, accurate in the far tails.
double NormalCdf(double x);
double NormalUpperTail(double x);
double NormalDensity(double x);

} // namespace zevo
