#pragma once

#include <type_traits>

#include <nlohmann/json.hpp>

namespace zevo {

// The JSON array of `values` in their order, for every writer of the JSON results: extended reals are
// taken to double first (the JSON numbers are doubles in their shortest form), whole numbers, flags and
// texts go in as they are.
template <typename Values> nlohmann::ordered_json JsonArray(const Values& values) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& value : values) {
        if constexpr (std::is_floating_point_v<std::remove_cvref_t<decltype(value)>>) {
            array.push_back(static_cast<double>(value));
        } else {
            array.push_back(value);
        }
    }
    return array;
}

} // namespace zevo
