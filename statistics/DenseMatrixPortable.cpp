#include "statistics/DenseMatrix.h"

#include <cmath>

// The dense steps without LAPACK (the Windows build): plain loops, fast enough for a few hundred objects.

namespace zevo {

bool CholeskyInPlace(SquareMatrix& a) {
    const int32_t p = a.size();
    for (int32_t j = 0; j < p; ++j) {
        double* rj = a.row(j);
        double d = rj[j];
        for (int32_t k = 0; k < j; ++k) {
            d -= rj[k] * rj[k];
        }
        if (!(d > 0) || !std::isfinite(d)) {
            return false;
        }
        rj[j] = std::sqrt(d);
        for (int32_t i = j + 1; i < p; ++i) {
            double* ri = a.row(i);
            double s = ri[j];
            for (int32_t k = 0; k < j; ++k) {
                s -= ri[k] * rj[k];
            }
            ri[j] = s / rj[j];
        }
    }
    return true;
}

// Solves L L^T x = b with the factor from CholeskyInPlace.
std::vector<double> CholeskySolve(const SquareMatrix& l, std::vector<double> b) {
    const int32_t p = l.size();
    for (int32_t i = 0; i < p; ++i) {
        const double* ri = l.row(i);
        double s = b[i];
        for (int32_t k = 0; k < i; ++k) {
            s -= ri[k] * b[k];
        }
        b[i] = s / ri[i];
    }
    for (int32_t i = p - 1; i >= 0; --i) {
        double s = b[i];
        for (int32_t k = i + 1; k < p; ++k) {
            s -= l(k, i) * b[k];
        }
        b[i] = s / l(i, i);
    }
    return b;
}

// The inverse from the factor: with M = L^-1 (lower), A^-1 = M^T M.
SquareMatrix CholeskyInverse(const SquareMatrix& l) {
    const int32_t p = l.size();
    SquareMatrix m(p);
    for (int32_t j = 0; j < p; ++j) {
        m(j, j) = 1 / l(j, j);
        for (int32_t i = j + 1; i < p; ++i) {
            const double* ri = l.row(i);
            double s = 0;
            for (int32_t k = j; k < i; ++k) {
                s -= ri[k] * m(k, j);
            }
            m(i, j) = s / ri[i];
        }
    }
    // Transposed so that the sums run along rows: t = M^T, A^-1(i, j) = sum over k >= max(i, j) of
    // M(k, i) M(k, j) = sum of t(i, k) t(j, k).
    SquareMatrix t(p);
    for (int32_t i = 0; i < p; ++i) {
        for (int32_t k = i; k < p; ++k) {
            t(i, k) = m(k, i);
        }
    }
    SquareMatrix inverse(p);
    for (int32_t i = 0; i < p; ++i) {
        const double* ti = t.row(i);
        for (int32_t j = 0; j <= i; ++j) {
            const double* tj = t.row(j);
            double s = 0;
            for (int32_t k = i; k < p; ++k) {
                s += ti[k] * tj[k];
            }
            inverse(i, j) = s;
            inverse(j, i) = s;
        }
    }
    return inverse;
}

} // namespace zevo
