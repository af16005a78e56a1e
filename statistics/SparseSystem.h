#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zevo {

// A symmetric positive definite system of p unknowns given entry by entry, repeated entries summed: the
// information of a large scale model, which holds a few nonzeros per judged pair where the dense matrix
// has p^2. Solved by conjugate gradients over Eigen's sparse matrices, in a few passes over the entries
// instead of the p^3/3 of a dense factorisation.
class SparseSymmetricSystem {
public:
    explicit SparseSymmetricSystem(int32_t p = 0) : p_(p) {}
    int32_t size() const { return p_; }
    // Adds value to entry (a, b) alone: a caller of a symmetric matrix adds (b, a) as well.
    void Add(int32_t a, int32_t b, double value) { entries_.push_back(Entry{a, b, value}); }
    // x with A x = b, |A x - b| at most 1e-10 |b|, by conjugate gradients preconditioned by the diagonal;
    // absent when the iteration does not get there within 2p steps or meets a number that is not finite.
    std::optional<std::vector<double>> Solve(const std::vector<double>& b) const;

private:
    struct Entry {
        int32_t a;
        int32_t b;
        double value;
    };
    int32_t p_;
    std::vector<Entry> entries_;
};

} // namespace zevo
