/*
 * Composites protocol layers into 4-byte-per-pixel canvases, whole or one rectangle at a time. The
 * compositing entry points copy kFullPass, add the caller's patterns, wrap the bytes in a Surface
 * and hand over to composite_slice or composite_children, which prepare and run the drawing steps.
 * Only composite_layers_parallel allocates its canvas; the other drawing functions write into the
 * caller's buffer and return without drawing when it is too small. The remaining functions serve
 * callers that walk the groups themselves: draw a group's children, then blend the buffer or mix
 * it with a snapshot.
 */
#include "mesk/composite/compositor.hpp"

#include <algorithm>
#include <cstring>

#include "draw.hpp"
#include "layer_effects.hpp"
#include "mesk/blend/blend_mode.hpp"
#include "mesk/fx/apply_effects.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::composite {

namespace {

constexpr std::string_view kLogTarget = "mesk_composite::parallel";

// Full-compositor rules: every effect entry counts, layers are read from
// their pixels, and layer rows always go to the pool.
constexpr detail::Pass kFullPass{};

detail::Rect clamped(std::uint32_t cw, std::uint32_t ch, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                     std::uint32_t y1) {
    return detail::clamp_rect({x0, y0, x1, y1}, cw, ch);
}

bool has_group(std::span<const protocol::Layer> layers) {
    return std::any_of(layers.begin(), layers.end(), [](const protocol::Layer& l) { return is_group(l); });
}

}  // namespace

// Both branches make the same composite_slice call; a document with a group only skips the debug
// logging. An empty layer list still gives a transparent canvas, because the clear request alone
// makes the program run its bands.
PixelBytes composite_layers_parallel(std::span<const protocol::Layer> layers, std::uint32_t width, std::uint32_t height,
                                     std::span<const protocol::Pattern> patterns) {
    // The product of two 32-bit sizes fits in 64 bits, so only the factor 4 can overflow: 2^31 x
    // 2^31 is 2^62 pixels, but 2^64 bytes.
    const auto bytes = checked_mul(std::uint64_t{width} * height, 4);
    if (!bytes) return {};  // no such canvas can exist: draw nothing
    // A canvas given back by an earlier caller is reused as it is: the bands
    // are cleared as the composite reaches them.
    PixelBytes canvas = large_buffer::make_for_overwrite(static_cast<std::size_t>(*bytes));
    const detail::Rect all{0, 0, width, height};
    const detail::Surface surface = detail::canvas_surface(canvas, width);
    detail::Pass pass = kFullPass;
    pass.patterns = patterns;
    if (has_group(layers)) {
        detail::composite_slice(layers, all, surface, pass, true);
        return canvas;
    }

    const std::uint64_t px_count = std::uint64_t{width} * height;
    log::debug(kLogTarget, "[composite_layers_parallel] START: {} layers, canvas={}x{}, px_count={}", layers.size(),
               width, height, px_count);
    if (log::enabled(log::Level::Debug, kLogTarget)) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto& l = layers[i];
            log::debug(kLogTarget,
                       "[composite_layers_parallel] input layer[{}]: name='{}' visible={} w={} h={} opacity={} "
                       "blend={} clip={} pixels_len={}",
                       i, l.name, l.visible, l.width, l.height, l.opacity, blend::blend_mode_name(l.blend_mode),
                       l.clipping_mask, l.pixels.size());
        }
    }
    detail::composite_slice(layers, all, surface, pass, true);
    if (log::enabled(log::Level::Debug, kLogTarget)) {
        std::uint64_t non_zero = 0;
        // Starts at byte 3 and steps by 4 to visit just the alpha bytes. The scan covers the whole
        // canvas, hence the level check around it.
        for (std::size_t i = 3; i < canvas.size(); i += 4) non_zero += canvas[i] != 0;
        log::debug(kLogTarget, "[composite_layers_parallel] DONE: output non_zero_alpha={}/{} ({}%)", non_zero,
                   px_count, px_count == 0 ? 0 : non_zero * 100 / px_count);
    }
    return canvas;
}

// Draws over what the canvas already holds, since no clear is requested. The buffer must hold the
// full canvas even for a small rectangle, because rows are addressed from the canvas corner.
void composite_layers_into(std::span<const protocol::Layer> layers, std::uint32_t canvas_width,
                           std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                           std::uint32_t y1, std::span<std::uint8_t> canvas,
                           std::span<const protocol::Pattern> patterns) {
    if (!detail::holds_canvas(canvas, canvas_width, canvas_height)) return;
    detail::Pass pass = kFullPass;
    pass.patterns = patterns;
    detail::composite_slice(layers, clamped(canvas_width, canvas_height, x0, y0, x1, y1),
                            detail::canvas_surface(canvas, canvas_width), pass);
}

// Draws the children of `group`, or the top-level list when it is empty. The group's own opacity,
// mask and blend mode are not applied here; that is left to blend_buffer_rows or
// mix_passthrough_rows.
void composite_group(std::span<const protocol::Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                     std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0,
                     std::uint32_t x1, std::uint32_t y1, std::span<std::uint8_t> canvas,
                     std::span<const protocol::Pattern> patterns) {
    const detail::Rect rect = clamped(canvas_width, canvas_height, x0, y0, x1, y1);
    // The tree's indices go into `layers` unchecked later on, so a tree of another size is
    // refused. Equal counts do not prove a match: the tree must come from this same list. The
    // empty rectangle is caught here because composite_children, unlike composite_slice, would
    // still prepare the layers.
    if (rect.empty() || !detail::holds_canvas(canvas, canvas_width, canvas_height) || tree.layer_count != layers.size() ||
        (group && *group >= tree.layer_count))
        return;
    detail::Pass pass = kFullPass;
    pass.patterns = patterns;
    detail::composite_children(layers, tree, group, rect, detail::canvas_surface(canvas, canvas_width), pass);
}

std::vector<std::uint8_t> render_layer_effects(const protocol::Layer& layer,
                                               std::span<const protocol::Pattern> patterns) {
    return fx::apply_effects(layer.pixels, layer.width, layer.height, detail::effect_list(layer, false),
                             layer.fill_opacity, patterns);
}

// Bakes effects and the base's alpha into a copy that then draws as an ordinary unclipped layer.
// Opacity, mask and blend mode are left alone, to act when the copy is drawn.
protocol::Layer make_clipped_layer(const protocol::Layer& layer, const protocol::Layer& base,
                                   std::span<const protocol::Pattern> patterns) {
    protocol::Layer copy = layer.clone();
    if (!layer.effects.empty() || !layer.styles.empty() || layer.fill_opacity < 1.0f) {
        const auto fx = detail::effect_pixels(layer, true, patterns, false);
        // The bytes are copied while `fx` is alive, as it may own them or hold the cache lock they
        // are read under.
        copy.pixels.assign_bytes(fx.pixels);
    }
    // These settings are now in the pixels, so leaving them set would apply them twice: an opaque
    // pixel over base alpha 128 would end near 64 instead of 128.
    copy.effects.clear();
    copy.styles.clear();
    copy.fill_opacity = 1.0f;
    copy.clipping_mask = false;

    const detail::Origin o = detail::layer_origin(layer);
    const detail::BaseAlpha b = detail::BaseAlpha::of(base);
    const std::uint64_t w = copy.width;
    // Counted from the bytes present rather than width x height, so a short pixel buffer is never
    // overrun.
    const std::size_t pixels = copy.pixels.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t& a = copy.pixels[i * 4 + 3];
        if (a == 0) continue;
        // Turns the pixel index into canvas coordinates: with width 10 and origin (5, -2), pixel
        // 23 is column 3 of row 2 and lands on (8, 0). Pixels left of or above the canvas get base
        // alpha 0.
        const std::int64_t x = w ? static_cast<std::int64_t>(i % w) + o.x : 0;
        const std::int64_t y = w ? static_cast<std::int64_t>(i / w) + o.y : 0;
        const std::uint32_t ba = (x < 0 || y < 0) ? 0 : b.at(x, y);
        a = static_cast<std::uint8_t>(detail::mul_alpha(a, ba));
    }
    return copy;
}

// The result has the requested size with tightly packed rows, the layout mix_passthrough_rows
// expects of its snapshot. Parts past the end of the canvas bytes stay zero, and a reversed
// rectangle gives an empty vector.
std::vector<std::uint8_t> copy_canvas_region(std::span<const std::uint8_t> canvas, std::uint32_t canvas_width,
                                             std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    const std::uint32_t w = x1 > x0 ? x1 - x0 : 0;
    const std::uint32_t h = y1 > y0 ? y1 - y0 : 0;
    std::vector<std::uint8_t> out(std::size_t{w} * h * 4, 0);
    if (out.empty()) return out;  // no memcpy into an empty buffer's null pointer
    const std::size_t stride = std::size_t{w} * 4;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint64_t from = (std::uint64_t{y0 + y} * canvas_width + x0) * 4;
        // Later rows start further on, so the first one past the end finishes the copy. A row cut
        // short is copied in part: with 40 bytes and width 4, a full-width row 2 starts at byte 32
        // and yields 8 of its 16 bytes.
        if (from >= canvas.size()) break;
        std::memcpy(out.data() + y * stride, canvas.data() + from, std::min<std::uint64_t>(stride, canvas.size() - from));
    }
    return out;
}

// Both buffers are laid out from the canvas corner with canvas_width as stride. The canvas height
// is not known here, so y1 stands in for it in the size checks. Mask and mode come from `group`,
// but the opacity is the argument, not the group's own.
void blend_buffer_rows(std::span<std::uint8_t> destination, std::span<const std::uint8_t> group_buffer,
                       const protocol::Layer& group, std::uint32_t canvas_width, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1, float opacity) {
    const detail::Rect rect{x0, y0, std::min(x1, canvas_width), y1};
    if (rect.empty() || !detail::holds_canvas(destination, canvas_width, y1) ||
        !detail::holds_canvas(group_buffer, canvas_width, y1))
        return;
    // Surface carries a writable pointer, hence the cast; blend_group_row passes the group's rows
    // only as the blend source.
    detail::blend_group_buffer(detail::canvas_surface(destination, canvas_width),
                               {const_cast<std::uint8_t*>(group_buffer.data()), 0, 0, canvas_width}, group, rect,
                               opacity);
}

// Here the snapshot starts at (x0, y0) and holds just the rectangle. An x1 past the canvas is
// refused rather than cut: for columns 90..110 of a 100-wide canvas the snapshot rows are 20
// pixels, and stepping by the clamped 10 would read the second row from the middle of the first.
void mix_passthrough_rows(std::span<std::uint8_t> destination, std::span<const std::uint8_t> snapshot,
                          const protocol::Layer& group, std::uint32_t canvas_width, std::uint32_t x0,
                          std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float opacity) {
    const detail::Rect rect{x0, y0, std::min(x1, canvas_width), y1};
    if (rect.empty() || !detail::holds_canvas(destination, canvas_width, y1)) return;
    // The snapshot's stride is the requested width, before clamping.
    if (rect.x1 != x1 || snapshot.size() < std::uint64_t{rect.width()} * rect.height() * 4) return;
    detail::mix_passthrough(detail::canvas_surface(destination, canvas_width), snapshot.data(), group, rect, opacity);
}

}  // namespace mesk::composite
