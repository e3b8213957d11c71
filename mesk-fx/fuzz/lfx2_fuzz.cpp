// Any "lfx2" payload gives effects with valid blend modes or the one error text.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "mesk/fx/lfx2.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto effects = mesk::fx::parse_lfx2(std::span<const std::uint8_t>(data, size));
    if (!effects) {
        if (effects.error() != "lfx2 too short" || size >= 12) std::abort();
        return 0;
    }
    for (const auto& e : *effects) {
        std::visit(
            [](const auto& fx) {
                if constexpr (requires { fx.blend_mode; })
                    if (fx.blend_mode > 26) std::abort();
            },
            static_cast<const mesk::protocol::FxEffect::variant&>(e));
    }
    return 0;
}
