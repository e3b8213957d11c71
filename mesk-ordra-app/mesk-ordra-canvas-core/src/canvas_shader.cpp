/*
 * Holds the canvas shading twice: as GLSL text for the GPU and as C++ functions for the software
 * renderer. Both choose a backdrop, lay the composite sample over it and then add the selection's
 * tint or moving outline. Zoomed out, both average the canvas pixels under a screen pixel, by
 * exact coverage for small footprints and by a grid of samples for larger ones. A change to one
 * side's rules or numbers has to be made on the other too, or the two renderers draw different
 * pictures.
 */
#include <mesk/ordra_canvas_core/canvas_shader.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace mesk::ordra_canvas_core::canvas_shader {

namespace {

// GLSL 3.30, and the uniform block both stages read: it matches Uniforms
// (std140 packs sixteen floats without gaps).
constexpr std::string_view kPrologue = R"(#version 330 core
layout(std140) uniform Uniforms {
    float scale_x; float scale_y; float translate_x; float translate_y;
    float canvas_w; float canvas_h; float viewport_w; float viewport_h;
    float checker_size; float anim_time; float has_selection; float quick_mask;
    float backdrop; float padding0; float padding1; float padding2;
} uniforms;
)";

// `tile_rect` places one texture tile of a canvas that is larger than the
// GPU's largest texture: its origin and size as fractions of the canvas.
// Positions of the unit quad become canvas coordinates first.
constexpr std::string_view kVertexMain = R"(uniform vec4 tile_rect;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 v_uv;
out vec2 v_tile_uv;
out vec2 v_screen_pos;
void main() {
    vec2 canvas_uv = tile_rect.xy + position * tile_rect.zw;
    float ndc_x = canvas_uv.x * uniforms.scale_x + uniforms.translate_x;
    float ndc_y = canvas_uv.y * uniforms.scale_y + uniforms.translate_y;
    gl_Position = vec4(ndc_x, ndc_y, 0.0, 1.0);
    v_uv = canvas_uv;
    v_tile_uv = uv;
    v_screen_pos = vec2((ndc_x * 0.5 + 0.5) * uniforms.viewport_w, (0.5 - ndc_y * 0.5) * uniforms.viewport_h);
}
)";

// The numbers stand here as literals, while the C++ functions below use named constants for
// several of them. The footprint is measured from how far the texture position moves between
// neighbouring screen pixels: at a quarter zoom it is about 4 texels, which takes the coverage
// branch.
constexpr std::string_view kFragmentMain = R"(uniform sampler2D composite_texture;
uniform sampler2D selection_texture;
in vec2 v_uv;
in vec2 v_tile_uv;
in vec2 v_screen_pos;
out vec4 frag_color;
void main() {
    int column = int(floor(v_screen_pos.x / uniforms.checker_size));
    int row = int(floor(v_screen_pos.y / uniforms.checker_size));
    vec3 checker = uniforms.backdrop >= 0.0 ? vec3(uniforms.backdrop)
                 : ((column + row) & 1) == 0 ? vec3(0.70) : vec3(0.50);
    // Zoomed out: the alpha-weighted average over the pixel's footprint,
    // each canvas pixel weighted by the part of the footprint it covers.
    vec2 texels = vec2(textureSize(composite_texture, 0));
    vec2 at = v_tile_uv * texels;
    float footprint = max(length(dFdx(at)), length(dFdy(at)));
    vec4 s;
    if (footprint <= 1.001) {
        s = texture(composite_texture, v_tile_uv);
    } else if (footprint <= 8.0) {
        vec2 lo = at - 0.5 * footprint;
        vec2 hi = at + 0.5 * footprint;
        ivec2 first = ivec2(max(floor(lo), vec2(0.0)));
        ivec2 last = ivec2(min(ceil(hi), texels)) - 1;
        vec4 sum = vec4(0.0);
        float total = 0.0;
        for (int y = first.y; y <= last.y; ++y) {
            float wy = min(hi.y, float(y + 1)) - max(lo.y, float(y));
            for (int x = first.x; x <= last.x; ++x) {
                float w = wy * (min(hi.x, float(x + 1)) - max(lo.x, float(x)));
                vec4 t = texelFetch(composite_texture, ivec2(x, y), 0);
                sum += w * vec4(t.rgb * t.a, t.a);
                total += w;
            }
        }
        s = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a / total) : vec4(0.0);
    } else {
        int n = int(min(ceil(footprint), 8.0));
        vec4 sum = vec4(0.0);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                vec2 offset = (vec2(float(i), float(j)) + 0.5) / float(n) - 0.5;
                vec4 t = texture(composite_texture, (at + offset * footprint) / texels);
                sum += vec4(t.rgb * t.a, t.a);
            }
        }
        sum /= float(n * n);
        s = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a) : vec4(0.0);
    }
    vec4 color = vec4(mix(checker, s.rgb, s.a), 1.0);
    if (uniforms.has_selection > 0.5) {
        float m = texture(selection_texture, v_tile_uv).r;
        if (m > 0.75) {
            float canvas_x = v_uv.x * uniforms.canvas_w;
            float canvas_y = v_uv.y * uniforms.canvas_h;
            float p = mod(canvas_x + canvas_y + uniforms.anim_time * 12.0, 12.0);
            color = p < 8.0 ? vec4(1.0, 1.0, 1.0, 0.9) : vec4(0.0, 0.0, 0.0, 0.8);
        } else if (m > 0.25) {
            if (uniforms.quick_mask > 0.5) color.rgb = mix(color.rgb, vec3(1.0, 0.1, 0.1), 0.35);
            else color.rgb = mix(color.rgb, vec3(0.4, 0.5, 1.0), 0.12);
        }
    }
    frag_color = color;
}
)";

const std::string kVertexSource = std::string(kPrologue) + std::string(kVertexMain);
const std::string kFragmentSource = std::string(kPrologue) + std::string(kFragmentMain);

}  // namespace

// These views point into the strings above, which must be defined first because they are built at
// start-up in this order. Initialisers of globals in other source files cannot count on them being
// ready.
const std::string_view kVertexShader = kVertexSource;
const std::string_view kFragmentShader = kFragmentSource;

// A footprint of 2.3 gives 3 samples per side. NaN fails the comparison and gives 1, and the cap
// is applied before the cast, so a huge value still fits an int.
int footprint_samples(float canvas_pixels) {
    if (!(canvas_pixels > 1.0f + kFootprintSlack)) return 1;
    return static_cast<int>(std::min(std::ceil(canvas_pixels), static_cast<float>(kMaxFootprintSamples)));
}

// Averages the square of side footprint around (x, y), in canvas pixels. With x 5.25 and footprint
// 2.5 it spans 4.0 to 6.5: columns 4 and 5 count fully and column 6 by half. Parts outside the
// canvas add no weight, so borders do not fade.
Rgba area_average(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, float x, float y, float footprint) {
    const float lo_x = x - 0.5f * footprint, hi_x = x + 0.5f * footprint;
    const float lo_y = y - 0.5f * footprint, hi_y = y + 0.5f * footprint;
    const auto first = [](float lo) { return static_cast<std::int64_t>(std::max(std::floor(lo), 0.0f)); };
    const auto last = [](float hi, std::uint32_t n) {
        return static_cast<std::int64_t>(std::min(std::ceil(hi), static_cast<float>(n))) - 1;
    };
    float r = 0, g = 0, b = 0, a = 0, total = 0;
    for (std::int64_t ty = first(lo_y); ty <= last(hi_y, h); ++ty) {
        const float wy = std::min(hi_y, static_cast<float>(ty + 1)) - std::max(lo_y, static_cast<float>(ty));
        for (std::int64_t tx = first(lo_x); tx <= last(hi_x, w); ++tx) {
            const float weight =
                wy * (std::min(hi_x, static_cast<float>(tx + 1)) - std::max(lo_x, static_cast<float>(tx)));
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(ty) * w + static_cast<std::size_t>(tx)) * 4;
            // Weighting colour by alpha keeps transparent pixels from tinting the result: opaque
            // red beside fully transparent green gives pure red at alpha 0.5.
            const float alpha = weight * (static_cast<float>(p[3]) / 255.0f);
            r += alpha * (static_cast<float>(p[0]) / 255.0f);
            g += alpha * (static_cast<float>(p[1]) / 255.0f);
            b += alpha * (static_cast<float>(p[2]) / 255.0f);
            a += alpha;
            total += weight;
        }
    }
    // A wholly transparent footprint has no colour to divide out.
    if (!(a > 0) || !(total > 0)) return {};
    return {r / a, g / a, b / a, a / total};
}

Rgba checker_color(float sx, float sy, float size) {
    // Rounding down rather than towards zero keeps the squares even across 0. With size 8, the
    // point (20, 4) lies in column 2, row 0, an even sum and so the lighter grey. The size must be
    // above zero.
    auto column = static_cast<long long>(std::floor(sx / size));
    auto row = static_cast<long long>(std::floor(sy / size));
    float v = ((column + row) & 1) == 0 ? 0.70f : 0.50f;
    return {v, v, v, 1.0f};
}

namespace {
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
}  // namespace

// Expects s with colour not multiplied by alpha, and m from 0 to 1. The result is opaque except on
// the outline, whose dash replaces the picture's colour and carries its own alpha.
Rgba shade_fragment(const Uniforms& u, float sx, float sy, float canvas_x, float canvas_y, Rgba s, float m) {
    Rgba c = u.backdrop >= 0 ? Rgba{u.backdrop, u.backdrop, u.backdrop, 1.0f} : checker_color(sx, sy, u.checker_size);
    Rgba out{mix(c.r, s.r, s.a), mix(c.g, s.g, s.a), mix(c.b, s.b, s.a), 1.0f};
    if (u.has_selection > 0.5f) {
        if (m > kOutlineLevel) {
            float v = canvas_x + canvas_y + u.anim_time * kAntSpeed;
            // Stays within one cycle for negative v too, unlike fmod. With the shader text's
            // numbers, x + y = 10 at time 0.5 gives 16, which wraps to 4 and falls in the white
            // dash.
            float p = v - kDashCycle * std::floor(v / kDashCycle);  // GLSL mod
            return p < kDashLength ? Rgba{1.0f, 1.0f, 1.0f, 0.9f} : Rgba{0.0f, 0.0f, 0.0f, 0.8f};
        }
        if (m > 0.25f) {
            // Tints the picture already laid over the backdrop: under the quick mask, white keeps
            // red at 1 while green and blue drop to 0.65 + 0.035 = 0.685.
            if (u.quick_mask > 0.5f) out = {mix(out.r, 1.0f, 0.35f), mix(out.g, 0.1f, 0.35f), mix(out.b, 0.1f, 0.35f), 1.0f};
            else out = {mix(out.r, 0.4f, 0.12f), mix(out.g, 0.5f, 0.12f), mix(out.b, 1.0f, 0.12f), 1.0f};
        }
    }
    return out;
}

}  // namespace mesk::ordra_canvas_core::canvas_shader
