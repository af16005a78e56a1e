#include "statistics/SparseSystem.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "statistics/DenseMatrix.h"

namespace zevo::testing {
namespace {

// The information of Bradley-Terry-like judgements of n objects over random pairs, the first object's
// row and column left out (when `dropFirst`), entry by entry as the fit adds them, into both forms.
void Judged(int32_t n, int32_t pairs, bool dropFirst, SparseSymmetricSystem& sparse, SquareMatrix& dense) {
    const int32_t shift = dropFirst ? 1 : 0;
    sparse = SparseSymmetricSystem(n - shift);
    dense = SquareMatrix(n - shift);
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_int_distribution<int32_t> object(0, n - 1);
    std::uniform_real_distribution<double> weight(0.05, 0.25);
    auto add = [&](int32_t a, int32_t b, double w) {
        if (a >= 0 && b >= 0) {
            sparse.Add(a, b, w);
            dense(a, b) += w;
        }
    };
    // A chain through every object keeps the graph connected; the rest are drawn, repeats included.
    for (int32_t k = 0; k < n - 1 + pairs; ++k) {
        const int32_t i = k < n - 1 ? k : object(random);
        const int32_t j = k < n - 1 ? k + 1 : object(random);
        if (i == j) {
            continue;
        }
        const double w = weight(random);
        add(i - shift, i - shift, w);
        add(j - shift, j - shift, w);
        add(i - shift, j - shift, -w);
        add(j - shift, i - shift, -w);
    }
}

TEST(SparseSystem, SolvesAsTheDenseFactorDoes) {
    for (const auto& [n, pairs] : {std::pair{2, 0}, {30, 10}, {250, 5000}, {400, 600}}) {
        SCOPED_TRACE(n);
        SparseSymmetricSystem sparse;
        SquareMatrix dense;
        Judged(n, pairs, true, sparse, dense);
        std::vector<double> b(static_cast<std::size_t>(n - 1));
        for (std::size_t k = 0; k < b.size(); ++k) {
            b[k] = 1 + std::sin(static_cast<double>(k)) * 3;
        }
        ASSERT_TRUE(CholeskyInPlace(dense));
        const std::vector<double> expected = CholeskySolve(dense, b);
        const std::optional<std::vector<double>> x = sparse.Solve(b);
        ASSERT_TRUE(x);
        double largest = 0;
        double worst = 0;
        for (std::size_t k = 0; k < b.size(); ++k) {
            largest = std::max(largest, std::fabs(expected[k]));
            worst = std::max(worst, std::fabs((*x)[k] - expected[k]));
        }
        EXPECT_LT(worst, 1e-7 * largest);
        const std::optional<std::vector<double>> zero = sparse.Solve(std::vector<double>(b.size(), 0.0));
        ASSERT_TRUE(zero);
        EXPECT_EQ(*zero, std::vector<double>(b.size(), 0.0));
    }
}

// With every object's row kept the matrix is singular; a right-hand side outside its range has no
// solution, and the solver says so instead of returning what it stopped at.
TEST(SparseSystem, ASystemWithoutASolutionIsRefused) {
    SparseSymmetricSystem sparse;
    SquareMatrix dense;
    Judged(50, 100, false, sparse, dense);
    std::vector<double> b(50, 0.0);
    b[0] = 1;
    EXPECT_FALSE(sparse.Solve(b));
    EXPECT_FALSE(sparse.Solve(std::vector<double>(49, 1.0))) << "a right-hand side of the wrong size";
}

} // namespace
} // namespace zevo::testing
