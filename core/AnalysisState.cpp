/*
 * Sets an object's full name together with its shortened label, so that the two agree.
 */
#include "core/AnalysisState.h"

#include <cassert>

#include "core/Text.h"

namespace zevo {

std::string ShortName(std::string_view name) {
    return std::string(FirstChars(name, ShortNameLength));
}

void SetObjectName(AnalysisState& state, int32_t index, std::string name) {
    assert(index >= 0 && index < MaxObjects);
    const auto k = static_cast<std::size_t>(index);
    // The short form comes first, because the next line moves `name` away.
    state.ShortObjectNames[k] = ShortName(name);
    state.ObjectNames[k] = std::move(name);
}

} // namespace zevo
