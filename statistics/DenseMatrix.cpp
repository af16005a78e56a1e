#include "statistics/DenseMatrix.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>

// The dense steps over Eigen, seen through Eigen::Map on the rows of SquareMatrix: blocked and
// vectorised, single-threaded, the same code in every build.

namespace zevo {
namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Rows = Eigen::Map<RowMajor>;
using ConstRows = Eigen::Map<const RowMajor>;

// Columns of the identity taken at once when inverting the factor: each block is solved only below its
// diagonal, so that L^-1 costs p^3/3 as a triangular inverse should, not the p^3 of a dense solve.
constexpr Eigen::Index kBlock = 64;

// M = L^-1, lower triangular, block of columns by block of columns.
RowMajor InverseOfFactor(const ConstRows& l) {
    const Eigen::Index p = l.rows();
    RowMajor m = RowMajor::Zero(p, p);
    for (Eigen::Index j0 = 0; j0 < p; j0 += kBlock) {
        const Eigen::Index nb = std::min(kBlock, p - j0);
        auto block = m.block(j0, j0, p - j0, nb);
        block.topRows(nb).setIdentity();
        l.bottomRightCorner(p - j0, p - j0).triangularView<Eigen::Lower>().solveInPlace(block);
    }
    return m;
}

} // namespace

bool CholeskyInPlace(SquareMatrix& a) {
    const int32_t p = a.size();
    if (p == 0) {
        return true;
    }
    Rows map(a.data(), p, p);
    // In place over the lower triangle; the upper one is neither read nor written.
    Eigen::LLT<Eigen::Ref<RowMajor>, Eigen::Lower> llt(map);
    if (llt.info() != Eigen::Success) {
        return false;
    }
    for (int32_t i = 0; i < p; ++i) {
        if (!std::isfinite(a(i, i))) {
            return false;
        }
    }
    return true;
}

std::vector<double> CholeskySolve(const SquareMatrix& factor, std::vector<double> b) {
    const int32_t p = factor.size();
    if (p == 0) {
        return b;
    }
    const ConstRows l(factor.row(0), p, p);
    Eigen::Map<Eigen::VectorXd> x(b.data(), p);
    l.triangularView<Eigen::Lower>().solveInPlace(x);
    l.transpose().triangularView<Eigen::Upper>().solveInPlace(x);
    return b;
}

// A^-1 = M^T M with M = L^-1; row block k of M is zero right of its diagonal, so each block adds only
// to the leading corner of the sum.
SquareMatrix CholeskyInverse(const SquareMatrix& factor) {
    const int32_t p = factor.size();
    SquareMatrix inverse(p);
    if (p == 0) {
        return inverse;
    }
    const ConstRows l(factor.row(0), p, p);
    const RowMajor m = InverseOfFactor(l);
    Rows out(inverse.data(), p, p);
    for (Eigen::Index k0 = 0; k0 < p; k0 += kBlock) {
        const Eigen::Index nb = std::min<Eigen::Index>(kBlock, p - k0);
        const Eigen::Index width = k0 + nb;
        out.topLeftCorner(width, width).selfadjointView<Eigen::Lower>().rankUpdate(
            m.block(k0, 0, nb, width).transpose());
    }
    out.triangularView<Eigen::StrictlyUpper>() = out.transpose();
    return inverse;
}

} // namespace zevo
