#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zevo {

// A square p x p matrix of doubles, row by row: the information matrices of the scale models.
class SquareMatrix {
public:
    explicit SquareMatrix(int32_t p = 0) : p_(p), a_(static_cast<std::size_t>(p) * p, 0.0) {}
    int32_t size() const { return p_; }
    double& operator()(int32_t i, int32_t j) { return a_[static_cast<std::size_t>(i) * p_ + j]; }
    double operator()(int32_t i, int32_t j) const { return a_[static_cast<std::size_t>(i) * p_ + j]; }
    double* row(int32_t i) { return a_.data() + static_cast<std::size_t>(i) * p_; }
    const double* row(int32_t i) const { return a_.data() + static_cast<std::size_t>(i) * p_; }
    double* data() { return a_.data(); }

private:
    int32_t p_;
    std::vector<double> a_;
};

// Cholesky's factorisation of a symmetric positive definite matrix, in place: the lower triangle becomes
// L with A = L L^T (the upper part is left as it was). False when the matrix is not positive definite.
// Over Eigen, blocked; from a few hundred rows on the blocks are shared among a few threads.
bool CholeskyInPlace(SquareMatrix& a);

// Solves L L^T x = b with the factor.
std::vector<double> CholeskySolve(const SquareMatrix& factor, std::vector<double> b);

// The inverse of L L^T from the factor, whole and symmetric.
SquareMatrix CholeskyInverse(const SquareMatrix& factor);

} // namespace zevo
