/*
 * Builds small SVG documents as text, with one path element drawn in a unit square whose y axis
 * points down. A caller names a shape, a chain of comparisons picks its builder, and the builder
 * samples angles or lists corners, which a path accumulator turns into M, L and Z commands before
 * they are wrapped in the svg element. Star and arrow read optional parameters; the other kinds
 * are fixed. No state is kept between calls, and an unknown name gives an empty string.
 */
#include "mesk/vector/preset_shapes.hpp"
#include "mesk/vector/rasterize.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "mesk/support/numeric.hpp"

namespace mesk::vector {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTau = 6.2831855f;

// Shortest text that reads back as the same value, never with an exponent.
template <typename T>
void append_number(std::string& out, T v) {
    // A float in fixed form needs about fifty characters at most, and the doubles passed in this
    // code lie between 0 and 1, so the text fits. to_chars writes no terminator, hence the append
    // up to res.ptr.
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, res.ptr);
}

struct PathText {
    std::string d;
    bool started = false;

    // The first point starts with M whatever joiner is passed. Later calls use the joiner, so
    // passing " M " opens a second sub-path in the same text.
    void point(float x, float y, const char* joiner = " L ") {
        d += started ? joiner : "M ";
        started = true;
        append_number(d, x);
        d += ',';
        append_number(d, y);
    }
    void close() { d += " Z"; }
};

std::string document(const std::string& d) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><path d=\"" + d + "\"/></svg>";
}

std::string polygon(std::initializer_list<std::pair<float, float>> pts) {
    PathText p;
    for (auto [x, y] : pts) p.point(x, y);
    p.close();
    return document(p.d);
}

// The pointer leads into the map and lasts only as long as that entry. Null tells a missing
// setting from one stored as 0.
const float* find(const PresetParams& params, std::string_view name) {
    auto it = params.find(name);
    return it == params.end() ? nullptr : &it->second;
}

}  // namespace

// Writes 2k vertices, outer and inner in turn, starting at the top. With 5 points and inner_radius
// 0.5, r is 0.25 and the ten vertices begin at about (0.5, 0). Fewer than 4 points become 3.
std::string star_svg(std::uint32_t points, float inner_radius) {
    // The count comes from a setting or a script: capped, not allocated.
    const std::uint32_t k = std::min(points >= 4 ? points : 3u, kMaxShapeVertices);
    const float r = std::max(inner_radius, 0.05f) * 0.5f;
    PathText p;
    const float steps = static_cast<float>(2ull * k);
    // The doubling is done in 64 bits so that it cannot wrap.
    for (std::uint64_t i = 0; i < 2ull * k; ++i) {
        const float angle = (static_cast<float>(i) * kTau) / steps - kHalfPi;
        const float radius = i % 2 == 0 ? 0.5f : r;
        p.point(std::cos(angle) * radius + 0.5f, std::sin(angle) * radius + 0.5f);
    }
    p.close();
    return document(p.d);
}

// Sixteen vertices alternate between radii 0.45 and 0.3, which makes eight teeth.
std::string gear_svg() {
    PathText p;
    for (int i = 0; i < 16; ++i) {
        const float angle = (static_cast<float>(i) * kTau) * 0.0625f - kHalfPi;
        const float radius = i % 2 == 0 ? 0.45f : 0.3f;
        p.point(std::cos(angle) * radius + 0.5f, std::sin(angle) * radius + 0.5f);
    }
    p.close();
    // The hole runs the other way round so that it stays open under the
    // non-zero rule too.
    for (int b = 16; b >= 0; --b) {
        // Counting b down from 16 reverses the direction. Both b = 16 and b = 0 fall on angle 0,
        // so the hole ends where it began without a Z.
        const float angle = (static_cast<float>(b) * kTau) * 0.0625f;
        p.point(std::cos(angle) * 0.12f + 0.5f, std::sin(angle) * 0.12f + 0.5f, b == 16 ? " M " : " L ");
    }
    return document(p.d);
}

std::string heart_svg() {
    PathText p;
    for (int i = 0; i < 32; ++i) {
        const float t = (static_cast<float>(i) * kTau) * 0.03125f;
        const float s = std::sin(t);
        // The cubed sine reaches 16 at a quarter turn, and the factor 1/32 brings that to 0.5, so
        // x spans 0 to 1. The y formula subtracts because SVG y points down: t = 0 gives the notch
        // at 0.34375.
        const float x = ((((s * s) * s) * 16.0f) * 0.5f) * 0.0625f + 0.5f;
        const float y =
            0.5f - ((((std::cos(t + t) * -5.0f + std::cos(t) * 13.0f) - std::cos(t * 3.0f) * 2.0f) - std::cos(t * 4.0f)) *
                    0.5f) *
                       0.0625f;
        p.point(x, y);
    }
    p.close();
    return document(p.d);
}

std::string crescent_svg() {
    PathText p;
    for (int i = 0; i <= 32; ++i) {
        const float angle = ((static_cast<float>(i) * 4.39823f) * 0.03125f) - 0.62831855f;
        p.point(std::cos(angle) * 0.45f + 0.5f, std::sin(angle) * 0.45f + 0.5f);
    }
    for (int a = 32; a >= 0; --a) {
        // The inner arc runs back with radius 0.315 about (0.68, 0.5). The blended offsets pull
        // its ends onto those of the outer arc: at b = 0, x is 0.9348 - 0.0708 = 0.8641, the outer
        // start. They depend on both radii and centres, so changing one of those means new
        // offsets.
        const float b = static_cast<float>(a) * 0.03125f;
        const float angle = b * 4.39823f - 0.62831855f;
        const float x = (b * -0.28921726f + (1.0f - b) * -0.07078266f) + (std::cos(angle) * 0.315f + 0.68f);
        const float y = (b * -0.07935104f + (1.0f - b) * -0.07935101f) + (std::sin(angle) * 0.315f + 0.5f);
        p.point(x, y);
    }
    p.close();
    return document(p.d);
}

std::string cross_svg() {
    return polygon({{0.25f, 0.0f}, {0.75f, 0.0f}, {0.75f, 0.25f}, {1.0f, 0.25f}, {1.0f, 0.75f}, {0.75f, 0.75f},
                    {0.75f, 1.0f}, {0.25f, 1.0f}, {0.25f, 0.75f}, {0.0f, 0.75f}, {0.0f, 0.25f}, {0.25f, 0.25f}});
}

std::string arrow_svg(bool thick) {
    // Half the shaft's thickness: a thick arrow's shaft runs from about y 0.38 to 0.62.
    const double h = thick ? 0.12 : 0.06;
    const double a = 0.5 - h;
    const double c = 0.5 + h;
    std::string d = "M 0,";
    auto n = [&d](double v) { append_number(d, v); };
    n(a);
    d += " L ";
    n(0.7);
    d += ',';
    n(a);
    d += " L ";
    n(0.7);
    d += ',';
    // In doubles this difference prints as 0.09999999999999998, so writing 0.1 instead would
    // change the text.
    n(0.5 - 0.4);
    d += " L 1,0.5 L ";
    n(0.7);
    d += ',';
    n(0.9);
    d += " L ";
    n(0.7);
    d += ',';
    n(c);
    d += " L 0,";
    n(c);
    d += " Z";
    return document(d);
}

std::string arrow4_svg() {
    return polygon({{0.375f, 0.375f}, {0.375f, 0.15f}, {0.5f, 0.0f},     {0.625f, 0.15f},  {0.625f, 0.375f},
                    {0.625f, 0.375f}, {0.85f, 0.375f}, {1.0f, 0.5f},     {0.85f, 0.625f},  {0.625f, 0.625f},
                    {0.625f, 0.625f}, {0.625f, 0.85f}, {0.5f, 1.0f},     {0.375f, 0.85f},  {0.375f, 0.625f},
                    {0.375f, 0.625f}, {0.15f, 0.625f}, {0.0f, 0.5f},     {0.15f, 0.375f},  {0.375f, 0.375f}});
}

// Matching is exact and case-sensitive. Without parameters a star has 5 points and inner radius
// 0.5, and an arrow is thin; "thick" counts as set above 0.5.
std::string preset_shape_svg(std::string_view kind, const PresetParams& params) {
    if (kind == "star") {
        const float* pts = find(params, "points");
        const float* inner = find(params, "inner_radius");
        return star_svg(pts ? mesk::saturating_cast<std::uint32_t>(*pts) : 5u, inner ? *inner : 0.5f);
    }
    if (kind == "arrow") {
        const float* thick = find(params, "thick");
        return arrow_svg(thick && *thick > 0.5f);
    }
    if (kind == "gear") return gear_svg();
    if (kind == "heart") return heart_svg();
    if (kind == "crescent") return crescent_svg();
    if (kind == "cross") return cross_svg();
    if (kind == "arrow4") return arrow4_svg();
    if (kind == "rhombus") return document("M 0.5,0 L 1,0.5 L 0.5,1 L 0,0.5 Z");
    // Both arcs bulge outwards, so this is the silhouette without the front rim of the top.
    if (kind == "cylinder") return document("M 0,0.1 A 0.5,0.08 0 0,1 1,0.1 L 1,0.9 A 0.5,0.08 0 0,1 0,0.9 Z");
    if (kind == "bubble")
        return document(
            "M 0.86,0.5 A 0.36,0.4 0 1,0 0.14,0.5 A 0.36,0.4 0 0,0 0.5,0.86 L 0.3,1.0 L 0.5,0.82 A 0.36,0.4 0 0,0 "
            "0.86,0.5 Z");
    if (kind == "bolt")
        return document("M 0.68,0 L 1,0.28 L 0.55,0.47 L 0.68,0.55 L 0,0.72 L 0.45,0.53 L 0.32,0.45 L 0.68,0 Z");
    return {};
}

std::vector<std::pair<std::string, std::string>> builtin_preset_shapes() {
    // The result keeps this order. A name added here also needs a branch in preset_shape_svg, or
    // it is paired with an empty string.
    static constexpr const char* kNames[] = {"arrow", "star",  "rhombus",  "cylinder", "heart", "bubble",
                                             "gear",  "cross", "crescent", "bolt",     "arrow4"};
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(std::size(kNames));
    const PresetParams none;
    for (const char* name : kNames) out.emplace_back(name, preset_shape_svg(name, none));
    return out;
}

}  // namespace mesk::vector
