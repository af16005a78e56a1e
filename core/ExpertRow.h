#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// One expert as the window's row keeps it: the name field's text, integer tag and tooltip, and the
// answer field's text.
struct ExpertRow {
    std::string name;
    int32_t code = 1;
    std::string assessmentDate;
    std::string answers; // one character per pair, in pair order: "1" = first object chosen

    bool operator==(const ExpertRow&) const = default;
};

} // namespace zevo
