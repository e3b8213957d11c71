/*
 * Builds two 256-entry lookup tables on first use and hands out references to them; being
 * function-local statics, they are built once even when several threads ask at the same moment.
 */
#include "pixel.hpp"

namespace mesk::filter::detail {

const std::array<float, 256>& srgb_decode_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int c = 0; c < 256; ++c) t[c] = srgb_decode(static_cast<float>(c) / 255.0f);
        return t;
    }();
    return table;
}

const std::array<float, 256>& unit_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int c = 0; c < 256; ++c) t[c] = static_cast<float>(c) / 255.0f;
        return t;
    }();
    return table;
}

}  // namespace mesk::filter::detail
