/*
 * Checks the four-lane blend against the scalar one, lane by lane and bit for bit, for each mode
 * that kHasVectorForm admits, drawing all pixels and opacities from one fixed-seed generator.
 */
#include "mesk/blend/vec.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "mesk/support/rng.hpp"

namespace mesk::blend {
namespace {

template <BlendMode M>
void expect_lanes_match_scalar(rng::Rng& rng) {
    // Random pixels biased toward the edge values where formulas branch.
    const auto byte = [&] {
        const std::uint32_t r = rng.next_u32();
        switch (r & 7) {
            case 0: return 0u;
            case 1: return 255u;
            // Bit 8 lies outside the switch's three bits, so both middle values occur: r = 0x102
            // gives 128, 0x002 gives 127.
            case 2: return 127u + (r >> 8 & 1);
            default: return r >> 24;
        }
    };
    const auto pixel = [&] { return byte() | byte() << 8 | byte() << 16 | byte() << 24; };
    // 1.5 and NAN lie outside 0..1; both forms must still agree on them.
    const float opacities[] = {1.0f, 0.5f, 0.0f, 0.37f, 1.5f, NAN};
    for (int round = 0; round < 20000; ++round) {
        U4 b, s;
        F4 o;
        for (int i = 0; i < 4; ++i) {
            b[i] = pixel();
            s[i] = pixel();
            o[i] = (rng.next_u32() & 1) ? opacities[rng.next_u32() % 6] : rng.next_f32();
        }
        const U4 got = blend_pixels_as<M>(b, s, o);
        for (int i = 0; i < 4; ++i) {
            // A mismatch leaves only this mode's helper; the fold goes on to later modes.
            ASSERT_EQ(got[i], blend_pixel_as<M>(b[i], s[i], o[i]))
                << blend_mode_name(M) << std::hex << " backdrop 0x" << b[i] << " source 0x" << s[i]
                << " opacity " << o[i];
        }
    }
}

TEST(BlendPixelsVector, EveryLaneEqualsTheScalarBlend) {
    rng::Rng rng(2024);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (([&] {
             constexpr auto m = static_cast<BlendMode>(I);
             // The condition depends on I, so blend_pixels_as is not instantiated for excluded
             // modes.
             if constexpr (kHasVectorForm<m>) expect_lanes_match_scalar<m>(rng);
         }()),
         ...);
    }(std::make_index_sequence<kBlendModeCount>{});
}

}  // namespace
}  // namespace mesk::blend
