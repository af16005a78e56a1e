#include "statistics/DenseMatrix.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// The dense steps over Eigen, seen through Eigen::Map on the rows of SquareMatrix: blocked and
// vectorised, the same code in every build. A large matrix shares its blocks among a few threads
// started for the call; a thread that cannot start leaves its share to the caller, so that a process
// short of threads gets the same result, only later.

namespace zevo {
namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Rows = Eigen::Map<RowMajor>;
using ConstRows = Eigen::Map<const RowMajor>;

// Rows and columns taken at once: wide enough for Eigen's products to run at speed.
constexpr Eigen::Index kBlock = 128;
// Below this size (a few hundred objects) the work is too small to share: no thread is started.
constexpr Eigen::Index kShared = 512;
constexpr unsigned kThreads = 8;

// Runs task(0) ... task(count - 1), shared among at most kThreads threads when `shared`.
void ForEach(Eigen::Index count, bool shared, const std::function<void(Eigen::Index)>& task) {
    std::atomic<Eigen::Index> next{0};
    auto work = [&] {
        for (Eigen::Index k = next++; k < count; k = next++) {
            task(k);
        }
    };
    std::vector<std::thread> helpers;
    const unsigned wanted =
        shared ? std::min<unsigned>(kThreads, std::max(1u, std::thread::hardware_concurrency())) : 1;
    for (unsigned t = 1; t < wanted && static_cast<Eigen::Index>(t) < count; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

Eigen::Index Blocks(Eigen::Index n) {
    return (n + kBlock - 1) / kBlock;
}

// The step after the diagonal block [k0, k1) is factored: the panel below it, then the trailing lower
// triangle less the panel's outer product, strip by strip of rows.
void UpdateBelow(Rows& a, Eigen::Index k0, Eigen::Index k1, bool shared) {
    const Eigen::Index p = a.rows();
    const Eigen::Index rest = p - k1;
    const auto l11 = a.block(k0, k0, k1 - k0, k1 - k0);
    ForEach(Blocks(rest), shared, [&](Eigen::Index s) {
        const Eigen::Index r0 = k1 + s * kBlock;
        auto strip = a.block(r0, k0, std::min(kBlock, p - r0), k1 - k0);
        l11.triangularView<Eigen::Lower>().transpose().solveInPlace<Eigen::OnTheRight>(strip);
    });
    ForEach(Blocks(rest), shared, [&](Eigen::Index s) {
        const Eigen::Index r0 = k1 + s * kBlock;
        const Eigen::Index h = std::min(kBlock, p - r0);
        const auto mine = a.block(r0, k0, h, k1 - k0);
        if (r0 > k1) {
            a.block(r0, k1, h, r0 - k1).noalias() -= mine * a.block(k1, k0, r0 - k1, k1 - k0).transpose();
        }
        a.block(r0, r0, h, h).selfadjointView<Eigen::Lower>().rankUpdate(mine, -1.0);
    });
}

} // namespace

bool CholeskyInPlace(SquareMatrix& a) {
    const int32_t p = a.size();
    Rows map(a.data(), p, p);
    const bool shared = p >= kShared;
    // Over the lower triangle only; the upper one is neither read nor written.
    for (Eigen::Index k0 = 0; k0 < p; k0 += kBlock) {
        const Eigen::Index k1 = std::min<Eigen::Index>(k0 + kBlock, p);
        Eigen::Ref<RowMajor> block = map.block(k0, k0, k1 - k0, k1 - k0);
        Eigen::LLT<Eigen::Ref<RowMajor>, Eigen::Lower> diagonal(block);
        if (diagonal.info() != Eigen::Success) {
            return false;
        }
        UpdateBelow(map, k0, k1, shared);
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

// A^-1 = M^T M with M = L^-1. Column block j of M is zero above its diagonal block, so it is solved
// from the factor's lower right corner alone (M costs p^3/3, not the p^3 of a dense solve); row strip
// I of the inverse's lower triangle sums over the rows of M from I's first on.
SquareMatrix CholeskyInverse(const SquareMatrix& factor) {
    const int32_t p = factor.size();
    SquareMatrix inverse(p);
    if (p == 0) {
        return inverse;
    }
    const bool shared = p >= kShared;
    const ConstRows l(factor.row(0), p, p);
    // Zeroed here, page by page, before the threads share it: memory the allocator hands out untouched
    // would be faulted in by all of them at once, and they would queue on the page tables.
    std::vector<double> mStorage(static_cast<std::size_t>(p) * p, 0.0);
    Rows m(mStorage.data(), p, p);
    ForEach(Blocks(p), shared, [&](Eigen::Index s) {
        const Eigen::Index j0 = s * kBlock;
        auto block = m.block(j0, j0, p - j0, std::min<Eigen::Index>(kBlock, p - j0));
        block.topRows(block.cols()).setIdentity();
        l.bottomRightCorner(p - j0, p - j0).triangularView<Eigen::Lower>().solveInPlace(block);
    });
    Rows out(inverse.data(), p, p);
    ForEach(Blocks(p), shared, [&](Eigen::Index s) {
        const Eigen::Index r0 = s * kBlock;
        const Eigen::Index h = std::min<Eigen::Index>(kBlock, p - r0);
        const auto mine = m.block(r0, r0, p - r0, h);
        if (r0 > 0) {
            out.block(r0, 0, h, r0).noalias() = mine.transpose() * m.block(r0, 0, p - r0, r0);
        }
        out.block(r0, r0, h, h).selfadjointView<Eigen::Lower>().rankUpdate(mine.transpose());
    });
    out.triangularView<Eigen::StrictlyUpper>() = out.transpose();
    return inverse;
}

} // namespace zevo
