#include "render/ProcessSetup.h"

#include <cstdio>

namespace zevo {

// The fonts come from fontconfig; the streams only need reopening in binary mode.
void PrepareRenderProcess() {
    std::freopen(nullptr, "rb", stdin);
    std::freopen(nullptr, "wb", stdout);
}

} // namespace zevo
