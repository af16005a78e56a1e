/*
 * Checks the in-place Cholesky factorisation, and the solve and inverse built on it, by
 * multiplying their results back with the original matrix. The factorisation has to succeed first,
 * since the other two take its factor as input; matrices whose last pivot is not positive must be
 * refused.
 */
#include "statistics/DenseMatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace zevo::testing {
namespace {

// A random symmetric matrix, diagonally dominant (so positive definite).
SquareMatrix Dominant(int32_t p) {
    SquareMatrix a(p);
    std::mt19937 random(static_cast<unsigned>(p));
    std::uniform_real_distribution<double> off(-1, 1);
    for (int32_t i = 0; i < p; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            a(i, j) = a(j, i) = off(random);
        }
        // The p - 1 other entries of a row are at most 1 in size, so a diagonal of p + 1 outweighs
        // their sum by at least 2.
        a(i, i) = p + 1;
    }
    return a;
}

// Sizes on both sides of the blocks of 128 and of the size from which the work is shared among threads.
TEST(DenseMatrix, FactorSolveAndInverseGiveBackTheMatrix) {
    for (const int32_t p : {0, 1, 2, 7, 127, 128, 129, 511, 512, 700}) {
        SCOPED_TRACE(p);
        const SquareMatrix a = Dominant(p);
        SquareMatrix factor = a;
        ASSERT_TRUE(CholeskyInPlace(factor));
        const SquareMatrix inverse = CholeskyInverse(factor);
        const std::vector<double> x =
            CholeskySolve(factor, std::vector<double>(static_cast<std::size_t>(p), 1.0));
        double worst = 0;
        for (int32_t i = 0; i < p; ++i) {
            double ax = 0;
            for (int32_t k = 0; k < p; ++k) {
                ax += a(i, k) * x[k];
            }
            worst = std::max(worst, std::fabs(ax - 1));
            for (int32_t j = 0; j < p; ++j) {
                double product = 0;
                for (int32_t k = 0; k < p; ++k) {
                    product += a(i, k) * inverse(k, j);
                }
                worst = std::max(worst, std::fabs(product - (i == j ? 1 : 0)));
                EXPECT_EQ(inverse(i, j), inverse(j, i));
                if (j > i) {
                    ASSERT_EQ(factor(i, j), a(i, j)) << "the upper triangle is left as it was";
                }
            }
        }
        EXPECT_LT(worst, 1e-12);
    }
}

TEST(DenseMatrix, AMatrixThatIsNotPositiveDefiniteIsRefused) {
    for (const int32_t p : {1, 3, 129, 600}) {
        SCOPED_TRACE(p);
        for (const double last : {-1.0, 0.0, std::nan("")}) {
            SquareMatrix a = Dominant(p);
            // The leading p - 1 rows still factor, and the last pivot is this entry less a sum of
            // squares, so it cannot be positive. NaN needs its own case because a comparison such
            // as pivot <= 0 is false for it.
            a(p - 1, p - 1) = last;
            EXPECT_FALSE(CholeskyInPlace(a));
        }
    }
}

} // namespace
} // namespace zevo::testing
