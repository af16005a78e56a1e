#pragma once

#include <string>

#include "charts/ChartScene.h"

namespace zevo {

// The scene as a standalone SVG 1.1 document in UTF-8. Data marks carry their role as the class, so a
// reader finds one rect of class "bar" per bar.
std::string WriteSvg(const ChartScene& scene);

} // namespace zevo
