/*
 * Draws single dabs and repeated stamps on small RGBA surfaces and checks the resulting bytes. A
 * Surface owns the pixels and lends them to the drawing calls through a Canvas, with an optional
 * selection. Stroke tests also pass a coverage buffer, one byte per pixel, and a copy of the
 * starting pixels; both must stay the same from dab to dab for the opacity cap to hold over the
 * stroke. The last test hashes a long seeded run of stamps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/support/rng.hpp"

using namespace mesk::brush_engine;

namespace {
struct Surface {
    std::uint32_t w, h;
    Bytes pixels;
    // The fill is split low byte first, so 0xFF00FF00 becomes red 0, green 255, blue 0, alpha 255.
    Surface(std::uint32_t w_, std::uint32_t h_, std::uint32_t fill = 0) : w(w_), h(h_), pixels(w_ * h_ * 4) {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c) pixels[i + c] = static_cast<std::uint8_t>(fill >> (8 * c));
    }
    // Drawing through the canvas changes this surface's own pixels, so the surface must outlive
    // it.
    Canvas canvas(const Bytes* sel = nullptr) { return Canvas{pixels, w, h, sel}; }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return pixels.data() + (y * w + x) * 4; }
};

Dab pen_dab(float x, float y) {
    Dab d;
    d.x = x, d.y = y, d.size = 6, d.pressure = 1, d.color = 0xFF0000FFu, d.opacity = 0.5f;
    d.style = static_cast<std::uint32_t>(BrushStyle::Pen);
    // The cap equals the opacity, so a test that wants a fully opaque pen dab has to raise both.
    d.coverage_cap = 0.5f;
    return d;
}
}  // namespace

TEST(Dab, DegenerateDabsChangeNothing) {
    Surface s(16, 16);
    Bytes coverage(256, 0);
    const Bytes before = s.pixels;
    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one list.
    for (auto change : {+[](Dab& d) { d.pressure = 0; }, +[](Dab& d) { d.pressure = NAN; },
                        +[](Dab& d) { d.opacity = 0; }, +[](Dab& d) { d.size = 0; }}) {
        Dab d = pen_dab(8, 8);
        change(d);
        render_dab(s.canvas(), d, {&coverage, &before});
        EXPECT_EQ(s.pixels, before);
        EXPECT_EQ(coverage, Bytes(256, 0));
    }
}

TEST(Dab, PenCoverageIsLaidOnceUpToTheCap) {
    Surface s(16, 16, 0xFFFFFFFFu);  // opaque white
    Bytes coverage(256, 0);
    const Bytes before = s.pixels;
    for (int i = 0; i < 10; ++i) render_dab(s.canvas(), pen_dab(8, 8), {&coverage, &before});
    // 0.5 x 255 is 127.5, stored as 128. Ten separate half-strength layers would instead have left
    // almost no white in the green and blue checked below.
    EXPECT_EQ(coverage[8 * 16 + 8], 128);
    const auto* p = s.at(8, 8);
    // Red at coverage 128/255 over white, once.
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 127, 1);
    EXPECT_NEAR(p[2], 127, 1);
    EXPECT_EQ(p[3], 255);
}

TEST(Dab, ShortSelectionBlocksStampsButNotThePenEllipse) {
    Surface a(8, 8), b(8, 8);
    const Bytes sel(32, 255);  // covers rows 0..3 only
    stamp_round_dab(a.canvas(&sel), 4, 6, 4, 1.0f, 0xFF00FF00u, 1.0f, false);
    // Pixel (4, 6) has index 6 x 8 + 4 = 52, past the 32 selection bytes, and the stamp treats it
    // as not selected.
    EXPECT_EQ(a.at(4, 6)[3], 0);
    EXPECT_EQ(a.at(4, 3)[3], 0);  // outside the dab anyway (d = 3 > r = 2)
    Bytes coverage(64, 0);
    Dab d = pen_dab(4, 6);
    d.opacity = d.coverage_cap = 1.0f;
    render_dab(b.canvas(&sel), d, {&coverage, nullptr});
    EXPECT_EQ(b.at(4, 6)[3], 255);
}

TEST(Dab, RoundStampPaintsAndErases) {
    Surface s(9, 9);
    stamp_round_dab(s.canvas(), 4, 4, 6, 1.0f, 0x80FF0000u, 1.0f, false);
    // Colour bytes are not multiplied by alpha: blue stays 255 while alpha is 128.
    EXPECT_EQ(s.at(4, 4)[2], 255);
    EXPECT_EQ(s.at(4, 4)[3], 128);
    EXPECT_EQ(s.at(0, 0)[3], 0);
    stamp_round_dab(s.canvas(), 4, 4, 6, 1.0f, 0xFF000000u, 1.0f, true);
    EXPECT_EQ(s.at(4, 4)[3], 0);
    EXPECT_EQ(s.at(4, 4)[2], 255);  // erasing keeps the colour bytes
}

TEST(Dab, TipStampErasesFromTheStrokeStart) {
    Surface s(9, 9, 0xFF00FF00u);
    const Bytes before = s.pixels;
    Bytes coverage(81, 0);
    for (int i = 0; i < 4; ++i)
        stamp_tip_dab(s.canvas(), 4, 4, 4, 1.0f, 0xFF000000u, 0.5f, true, {&coverage, &before}, 0.5f);
    EXPECT_EQ(s.at(4, 4)[3], 128);  // round((1 - 0.5) x 255), not 255 / 16
}

TEST(Dab, SampleCanvasColor) {
    Surface s(10, 10);
    EXPECT_FALSE(sample_canvas_color(s.pixels, 10, 10, 5, 5).has_value());
    // The only painted pixel is (4, 6), one step diagonally from the sampled (5, 5), so sampling
    // has to look at neighbours. The clear ones must not dim the result, and (0, 0) is too far
    // away to find it.
    std::uint8_t* p = s.pixels.data() + (6 * 10 + 4) * 4;
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    EXPECT_EQ(sample_canvas_color(s.pixels, 10, 10, 5, 5), 10u | (20u << 8) | (30u << 16));
    EXPECT_FALSE(sample_canvas_color(s.pixels, 10, 10, 0, 0).has_value());
}

namespace mesk::brush_engine {
namespace {

// Pins the exact bytes of many stroke dabs (stamp_tip_dab): sub-pixel
// centres, every hardness, selections, erasing, coverage caps, dabs at the
// edges and on top of one another.
TEST(DabBytes, StrokeDabsKeepTheirExactBytes) {
    constexpr std::uint32_t w = 97, h = 61;
    // Everything below depends on the order and number of draws from this generator, so adding,
    // removing or moving one changes all later input and the final hash.
    rng::Rng r(99);
    Bytes pixels(std::size_t{w} * h * 4), before(pixels.size()), coverage(std::size_t{w} * h, 0),
        selection(std::size_t{w} * h);
    for (auto& b : before) b = static_cast<std::uint8_t>(r.next_u32());
    // Takes one draw for a zero byte and two for the others, so the values also decide how far the
    // generator advances.
    for (auto& s : selection) s = static_cast<std::uint8_t>(r.next_u32() % 3 == 0 ? 0 : r.next_u32());
    pixels = before;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Rounds 0 and 3 paint freely, round 1 paints through the selection and round 2 erases. Pixels
    // and coverage are not reset, so each round works on what the last one left.
    for (int round = 0; round < 4; ++round) {
        const bool erase = round == 2;
        const Canvas canvas{pixels, w, h, round == 1 ? &selection : nullptr};
        for (int i = 0; i < 60; ++i) {
            // Draws of 0 and 1 would put x at -6 and 104 on a layer 97 wide, so centres can fall
            // outside it.
            const float x = r.next_f32() * 110.0f - 6.0f, y = r.next_f32() * 72.0f - 5.0f;
            const float size = 0.5f + r.next_f32() * 30.0f;
            const float hardness = i % 5 == 0 ? 1.0f : r.next_f32();
            const std::uint32_t color = r.next_u32() | (i % 3 == 0 ? 0xFF000000u : 0u);
            // Drawn one by one: the order of a call's arguments differs between compilers.
            const float cap = i % 4 == 0 ? 1.0f : r.next_f32();
            const float opacity = 0.3f + r.next_f32();
            stamp_tip_dab(canvas, x, y, size, hardness, color, opacity, erase, {&coverage, &before}, cap);
        }
        // Hashing after every round also catches a difference that a later round would paint over.
        // The multiplication makes the position of a byte count, not just its value.
        for (std::uint8_t b : pixels) hash = (hash ^ b) * 0x100000001b3ULL;
        for (std::uint8_t b : coverage) hash = (hash ^ b) * 0x100000001b3ULL;
    }
    EXPECT_EQ(hash, 6680331614972288875ULL);
}

}  // namespace
}  // namespace mesk::brush_engine
