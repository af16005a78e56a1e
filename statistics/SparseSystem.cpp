/*
 * Solves the collected system with Eigen's conjugate gradients, giving no value for a right-hand
 * side of the wrong length, a run that does not converge or a result that is not finite.
 */
#include "statistics/SparseSystem.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <cmath>

namespace zevo {

std::optional<std::vector<double>> SparseSymmetricSystem::Solve(const std::vector<double>& b) const {
    if (static_cast<int32_t>(b.size()) != p_) {
        return std::nullopt;
    }
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(entries_.size());
    for (const Entry& e : entries_) {
        triplets.emplace_back(e.a, e.b, e.value);
    }
    Eigen::SparseMatrix<double> a(p_, p_);
    // Repeated positions are summed here: 2 and 3 at (0, 0) become 5.
    a.setFromTriplets(triplets.begin(), triplets.end());
    // Lower | Upper makes the solver read both triangles as stored.
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper> solver;
    solver.setTolerance(1e-10);
    solver.compute(a);
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), p_);
    const Eigen::VectorXd x = solver.solve(rhs);
    if (solver.info() != Eigen::Success || !x.allFinite()) {
        return std::nullopt;
    }
    return std::vector<double>(x.data(), x.data() + x.size());
}

} // namespace zevo
