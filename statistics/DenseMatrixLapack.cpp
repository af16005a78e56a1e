#include "statistics/DenseMatrix.h"

// The dense steps through LAPACK (OpenBLAS's where installed). A row-major symmetric matrix is its own
// column-major transpose, so LAPACK's upper triangle ("U", A = U^T U) is our lower one with L = U^T.

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info);
// OpenBLAS's own; absent from the reference LAPACK, hence weak.
void openblas_set_num_threads(int threads) __attribute__((weak));
}

namespace zevo {
namespace {

// OpenBLAS starts a thread per processor and spins them; on a shared machine that made a 2,000-object
// fit 30 times slower than one thread. Four, as the builds use.
void LimitThreads() {
    if (openblas_set_num_threads != nullptr) {
        openblas_set_num_threads(4);
    }
}

} // namespace

bool CholeskyInPlace(SquareMatrix& a) {
    const int n = a.size();
    if (n == 0) {
        return true;
    }
    int info = 0;
    LimitThreads();
    dpotrf_("U", &n, a.data(), &n, &info);
    return info == 0;
}

std::vector<double> CholeskySolve(const SquareMatrix& factor, std::vector<double> b) {
    const int n = factor.size();
    const int one = 1;
    int info = 0;
    if (n > 0) {
        dpotrs_("U", &n, &one, factor.row(0), &n, b.data(), &n, &info);
    }
    return b;
}

SquareMatrix CholeskyInverse(const SquareMatrix& factor) {
    SquareMatrix inverse = factor;
    const int n = inverse.size();
    int info = 0;
    if (n > 0) {
        dpotri_("U", &n, inverse.data(), &n, &info);
    }
    // The inverse is in the lower triangle; mirror it.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            inverse(j, i) = inverse(i, j);
        }
    }
    return inverse;
}

} // namespace zevo
