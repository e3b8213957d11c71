// Whole-document transforms. Each works on a copy of the layer list and
// commits layers, canvas size, resolution and selection in one step with one
// history entry; any error drops the copy and leaves the document untouched.
//
// Layers are anchored at the canvas origin (text layers at their offsets), so
// a raster layer whose size differs from the canvas is transformed where it
// sits on the canvas: never stretched to the canvas, never moved.

#include "mesk/document/buffer_ops.hpp"
#include "mesk/document/document.hpp"
#include "mesk/document/transform_cost.hpp"
#include "mesk/protocol/shape_mirror.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <variant>

namespace mesk::document {

namespace {

constexpr const char* kOverflow = "pixel buffer size overflow";
constexpr std::string_view kLogTarget = "mesk_document::transform";

using Result = std::expected<Bytes, std::string>;

bool is_quarter_turn(DocumentTransformKind k) {
    return k == DocumentTransformKind::Rotate90Clockwise || k == DocumentTransformKind::Rotate90Counterclockwise;
}

// Canvases of 2^62 pixels or more are refused before anything else, and so
// is any canvas whose RGBA buffer would not fit in memory.
std::expected<void, std::string> check_new_canvas(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return std::unexpected("document dimensions must be greater than zero");
    if (static_cast<std::uint64_t>(w) * h >= (std::uint64_t{1} << 62)) return std::unexpected(kOverflow);
    if (!checked_buffer_size(w, h, 4, kMaxCanvasBytes)) return std::unexpected(kOverflow);
    return {};
}

// A copy of the layer without its pixel buffer: every transform builds a new
// buffer anyway, so copying the old one first would only double the peak
// memory. The source keeps its pixels.
Layer copy_without_pixels(Layer& source) {
    Bytes pixels = std::move(source.pixels);
    source.pixels.clear();
    try {
        Layer copy = source;
        source.pixels = std::move(pixels);
        return copy;
    } catch (...) {
        source.pixels = std::move(pixels);
        throw;
    }
}

// Runs `op(buffer, width, height, bytes_per_pixel)` on the source layer's
// pixels and on each of its maps that covers the layer, and gives the target
// the results and the new size. Maps too short for the layer stay as they
// are; a layer without pixels (an empty frame) keeps its empty buffer.
template <typename Op>
std::expected<void, std::string> transform_buffers(Layer& target, const Layer& source, std::uint32_t new_w,
                                                   std::uint32_t new_h, Op op) {
    if (source.pixels.empty() && (source.width == 0 || source.height == 0)) {
        target.pixels.clear();
        return {};
    }
    Result px = op(std::span<const std::uint8_t>(source.pixels), source.width, source.height, 4u);
    if (!px) return std::unexpected(px.error());
    const std::uint64_t map_len = static_cast<std::uint64_t>(source.width) * source.height;
    std::optional<Bytes> wet, height;
    if (source.wetness_map && source.wetness_map->size() >= map_len) {
        Result m = op(std::span<const std::uint8_t>(*source.wetness_map), source.width, source.height, 1u);
        if (!m) return std::unexpected(m.error());
        wet = std::move(*m);
    }
    if (source.heightmap && source.heightmap->size() >= map_len) {
        Result m = op(std::span<const std::uint8_t>(*source.heightmap), source.width, source.height, 1u);
        if (!m) return std::unexpected(m.error());
        height = std::move(*m);
    }
    target.pixels = std::move(*px);
    if (wet) target.wetness_map = std::move(wet);
    if (height) target.heightmap = std::move(height);
    target.width = new_w;
    target.height = new_h;
    return {};
}

// The layer mask, spread over the old canvas, through `op`; it then covers
// the whole new canvas. A mask without bounds is left alone.
template <typename Op>
std::expected<void, std::string> transform_mask(Layer& layer, std::uint32_t W, std::uint32_t H, std::uint32_t new_w,
                                                std::uint32_t new_h, Op op) {
    auto canvas = mask_to_canvas(layer, W, H);
    if (!canvas) return std::unexpected(canvas.error());
    if (!*canvas) return {};
    Result m = op(std::span<const std::uint8_t>(**canvas));
    if (!m) return std::unexpected(m.error());
    layer.mask = std::move(*m);
    layer.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(new_h, INT32_MAX)),
                                             static_cast<std::int32_t>(std::min<std::uint32_t>(new_w, INT32_MAX))};
    return {};
}

template <typename F>
void for_each_shape(Layer& layer, F f) {
    if (auto* shapes = layer.data.shapes())
        for (auto& s : *shapes) std::visit(f, static_cast<protocol::VectorShape::variant&>(s));
}

void translate_shapes(Layer& layer, float dx, float dy) {
    for_each_shape(layer, [&](auto& s) {
        if constexpr (requires { s.pts; }) {
            for (auto& p : s.pts) {
                p.x += dx;
                p.y += dy;
            }
        } else {
            s.x1 += dx;
            s.y1 += dy;
            s.x2 += dx;
            s.y2 += dy;
        }
    });
}

// Where a canvas point goes under the turn or mirror.
std::pair<float, float> turn_point(DocumentTransformKind k, float x, float y, float W, float H) {
    switch (k) {
        case DocumentTransformKind::Rotate90Clockwise: return {H - y, x};
        case DocumentTransformKind::Rotate90Counterclockwise: return {y, W - x};
        case DocumentTransformKind::Rotate180: return {W - x, H - y};
        case DocumentTransformKind::FlipHorizontal: return {W - x, y};
        case DocumentTransformKind::FlipVertical: return {x, H - y};
    }
    return {x, y};
}

void turn_shapes(Layer& layer, DocumentTransformKind k, float W, float H) {
    constexpr float pi = std::numbers::pi_v<float>;
    if (k == DocumentTransformKind::FlipHorizontal || k == DocumentTransformKind::FlipVertical) {
        if (auto* shapes = layer.data.shapes())
            for (auto& s : *shapes)
                protocol::mirror_shape(s, k == DocumentTransformKind::FlipHorizontal,
                                       (k == DocumentTransformKind::FlipHorizontal ? W : H) / 2.0f);
        return;
    }
    for_each_shape(layer, [&](auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (requires { s.pts; }) {
            for (auto& p : s.pts) std::tie(p.x, p.y) = turn_point(k, p.x, p.y, W, H);
        } else if constexpr (std::is_same_v<T, protocol::shape::Line> || std::is_same_v<T, protocol::shape::Arrow>) {
            // Drawn from end to end, turned about their middle: the ends turn.
            std::tie(s.x1, s.y1) = turn_point(k, s.x1, s.y1, W, H);
            std::tie(s.x2, s.y2) = turn_point(k, s.x2, s.y2, W, H);
        } else {
            // A figure keeps its box and turns about its centre, which moves.
            const auto [cx, cy] = turn_point(k, (s.x1 + s.x2) / 2.0f, (s.y1 + s.y2) / 2.0f, W, H);
            const float dx = cx - (s.x1 + s.x2) / 2.0f, dy = cy - (s.y1 + s.y2) / 2.0f;
            s.x1 += dx;
            s.x2 += dx;
            s.y1 += dy;
            s.y2 += dy;
            switch (k) {
                case DocumentTransformKind::Rotate90Clockwise: s.angle = s.angle + pi / 2.0f; break;
                case DocumentTransformKind::Rotate90Counterclockwise: s.angle = s.angle - pi / 2.0f; break;
                case DocumentTransformKind::Rotate180: s.angle = s.angle + pi; break;
                default: break;
            }
        }
    });
}

void scale_shapes(Layer& layer, float sx, float sy, float s) {
    for_each_shape(layer, [&](auto& shape) {
        if constexpr (requires { shape.pts; }) {
            for (auto& p : shape.pts) {
                p.x *= sx;
                p.y *= sy;
            }
        } else {
            shape.x1 *= sx;
            shape.x2 *= sx;
            shape.y1 *= sy;
            shape.y2 *= sy;
        }
        shape.stroke *= s;
        if constexpr (requires { shape.radius; }) shape.radius *= s;
        if constexpr (requires { shape.inner_radius; }) shape.inner_radius *= s;
    });
}

// A text's whole turn in degrees, as it is drawn: its own angle, its
// rotation effects and a quarter for vertical text.
float drawn_turn(const protocol::layer_data::Text& t) {
    float degrees = t.angle;
    for (const auto& e : t.effects)
        if (const auto* r = std::get_if<protocol::text_effect::Rotation>(&e)) degrees += r->angle;
    if (t.orientation == protocol::TextOrientation::Vertical) degrees += 90.0f;
    return degrees;
}

// Reverses a text's whole turn. Glyphs are not drawn mirrored, so a mirrored
// text keeps reading forwards along its mirrored line: turned the other way,
// never upside down.
void reverse_turn(protocol::layer_data::Text& t) {
    const bool vertical = t.orientation == protocol::TextOrientation::Vertical;
    t.angle = 0.0f - t.angle - (vertical ? 180.0f : 0.0f);
    for (auto& e : t.effects)
        if (auto* r = std::get_if<protocol::text_effect::Rotation>(&e)) r->angle = 0.0f - r->angle;
}

// The text anchor is a point; the pixel block's corner moves so that the
// turned block covers exactly the area the old one turned to.
void turn_text(protocol::layer_data::Text& t, DocumentTransformKind k, float W, float H, float lw, float lh) {
    // The anchor is the top of the text's first line; mirrored top to bottom,
    // the text hangs from its mirrored foot instead.
    float ax = t.x, ay = t.y;
    if (k == DocumentTransformKind::FlipVertical) {
        const float turn = drawn_turn(t) * std::numbers::pi_v<float> / 180.0f;
        ax -= std::sin(turn) * t.unrotated_h;
        ay += std::cos(turn) * t.unrotated_h;
    }
    std::tie(t.x, t.y) = turn_point(k, ax, ay, W, H);
    const float ox = t.offset_x, oy = t.offset_y;
    switch (k) {
        case DocumentTransformKind::Rotate90Clockwise:
            t.offset_x = H - oy - lh;
            t.offset_y = ox;
            t.angle = t.angle + 90.0f;
            std::swap(t.unrotated_w, t.unrotated_h);
            break;
        case DocumentTransformKind::Rotate90Counterclockwise:
            t.offset_x = oy;
            t.offset_y = W - ox - lw;
            t.angle = t.angle - 90.0f;
            std::swap(t.unrotated_w, t.unrotated_h);
            break;
        case DocumentTransformKind::Rotate180:
            t.offset_x = W - ox - lw;
            t.offset_y = H - oy - lh;
            t.angle = t.angle + 180.0f;
            break;
        case DocumentTransformKind::FlipHorizontal:
            // Mirrored left to right, the line runs from the other end.
            t.offset_x = W - ox - lw;
            reverse_turn(t);
            if (t.alignment == protocol::TextAlignment::Right) t.alignment = protocol::TextAlignment::Left;
            else if (t.alignment != protocol::TextAlignment::Center) t.alignment = protocol::TextAlignment::Right;
            break;
        case DocumentTransformKind::FlipVertical:
            t.offset_y = H - oy - lh;
            reverse_turn(t);
            break;
    }
}

// A scaled layer side, rounded in double precision (halves away from zero),
// at least 1.
std::expected<std::uint32_t, std::string> scale_side(std::uint32_t side, float factor) {
    const double v = std::round(static_cast<double>(side) * static_cast<double>(factor));
    if (!std::isfinite(v) || v > 4294967295.0) return std::unexpected("scaled layer dimension overflow");
    return v < 1.0 ? 1u : static_cast<std::uint32_t>(v);
}

std::expected<std::uint32_t, std::string> scaled_side(std::uint32_t side, std::uint32_t canvas, std::uint32_t target,
                                                      float factor) {
    if (side == canvas) return target;
    return scale_side(side, factor);
}

std::int64_t anchor_offset(CanvasAnchor a, std::uint32_t new_size, std::uint32_t old_size) {
    const std::int64_t d = static_cast<std::int64_t>(new_size) - static_cast<std::int64_t>(old_size);
    switch (a) {
        case CanvasAnchor::Start: return 0;
        case CanvasAnchor::Center: return d >> 1;  // halves round toward minus infinity
        case CanvasAnchor::End: return d;
    }
    return 0;
}

// Places the whole document at (dx, dy) on a new canvas: the common path of
// canvas resizing and cropping.
std::expected<std::pair<LayerList, std::optional<Bytes>>, std::string> place_document(
    LayerList& layers, const std::optional<Bytes>& selection, std::uint32_t W, std::uint32_t H,
    std::uint32_t w, std::uint32_t h, std::int64_t dx, std::int64_t dy) {
    LayerList copy;
    copy.reserve(layers.size());
    for (auto& source : layers) {
        Layer& layer = copy.emplace_back(copy_without_pixels(source));
        const std::uint8_t fill = layer.mask_default_color;
        auto mask = transform_mask(layer, W, H, w, h, [&](std::span<const std::uint8_t> m) {
            return place_buffer(m, W, H, w, h, 1, dx, dy, fill);
        });
        if (!mask) return std::unexpected(mask.error());
        if (auto* t = layer.data.text()) {
            // A text layer keeps its rendering; only its placement moves.
            layer.pixels = source.pixels;
            t->x += static_cast<float>(dx);
            t->y += static_cast<float>(dy);
            t->offset_x += static_cast<float>(dx);
            t->offset_y += static_cast<float>(dy);
        } else {
            translate_shapes(layer, static_cast<float>(dx), static_cast<float>(dy));
            auto done = transform_buffers(layer, source, w, h, [&](std::span<const std::uint8_t> src,
                                                                    std::uint32_t sw, std::uint32_t sh,
                                                                    std::uint32_t bpp) {
                return place_buffer(src, sw, sh, w, h, bpp, dx, dy, 0);
            });
            if (!done) return std::unexpected(done.error());
        }
        layer.invalidate();
    }
    std::optional<Bytes> new_selection;
    if (selection) {
        Result m = place_buffer(*selection, W, H, w, h, 1, dx, dy, 0);
        if (!m) return std::unexpected(m.error());
        new_selection = std::move(*m);
    }
    return std::pair{std::move(copy), std::move(new_selection)};
}

}  // namespace

std::expected<std::optional<Bytes>, std::string> mask_to_canvas(const Layer& layer, std::uint32_t canvas_width,
                                                                std::uint32_t canvas_height) {
    if (!layer.mask || !layer.mask_bounds) return std::optional<Bytes>{};
    const auto& b = *layer.mask_bounds;
    const std::int64_t mw = std::max<std::int64_t>(0, static_cast<std::int64_t>(b.right) - b.left);
    const std::int64_t mh = std::max<std::int64_t>(0, static_cast<std::int64_t>(b.bottom) - b.top);
    const Bytes& mask = *layer.mask;
    if (static_cast<std::uint64_t>(mw) * static_cast<std::uint64_t>(mh) > mask.size())
        return std::unexpected("layer mask buffer is shorter than its bounds");
    const auto size = checked_buffer_size(canvas_width, canvas_height, 1);
    if (!size) return std::unexpected(kOverflow);
    Bytes out(*size, layer.mask_default_color);
    const std::int64_t x0 = std::max<std::int64_t>(b.left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(b.left + mw, canvas_width);
    const std::int64_t y0 = std::max<std::int64_t>(b.top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(b.top + mh, canvas_height);
    if (x0 < x1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::size_t src = static_cast<std::size_t>((y - b.top) * mw + (x0 - b.left));
            const std::size_t dst = static_cast<std::size_t>(y) * canvas_width + static_cast<std::size_t>(x0);
            std::copy_n(mask.data() + src, static_cast<std::size_t>(x1 - x0), out.data() + dst);
        }
    }
    return std::optional<Bytes>(std::move(out));
}

std::uint64_t transformed_bytes(const Document& doc, std::uint32_t w, std::uint32_t h, bool resample) {
    // In double precision: the sum of sizes a user may type overflows 64 bits.
    const double canvas = static_cast<double>(w) * static_cast<double>(h);
    const double sx = doc.width == 0 ? 1.0 : static_cast<double>(w) / doc.width;
    const double sy = doc.height == 0 ? 1.0 : static_cast<double>(h) / doc.height;
    double bytes = doc.selection_mask ? canvas : 0.0;
    for (const Layer& layer : doc.layers) {
        const double own = static_cast<double>(layer.width) * static_cast<double>(layer.height);
        if (layer.mask && layer.mask_bounds) bytes += canvas;
        if (layer.pixels.empty() && own == 0.0) continue;
        // A text layer keeps its own box (scaled by Image Size); every other
        // layer is laid on the new canvas, one larger than the canvas
        // resampled in proportion.
        double area = canvas;
        if (layer.data.text()) area = resample ? own * sx * sy : own;
        else if (resample && (layer.width != doc.width || layer.height != doc.height)) area = own * sx * sy;
        bytes += 4.0 * area;
        if (layer.wetness_map) bytes += area;
        if (layer.heightmap) bytes += area;
    }
    constexpr double kMax = 18446744073709549568.0;  // the largest double below 2^64
    return bytes >= kMax ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes);
}

std::expected<bool, std::string> Document::rotate_or_flip(DocumentTransformKind kind) {
    const std::uint32_t W = width, H = height;
    const bool quarter = is_quarter_turn(kind);
    const std::uint32_t nw = quarter ? H : W, nh = quarter ? W : H;
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    try {
        LayerList copy;
        copy.reserve(layers.size());
        for (auto& source : layers) {
            Layer& layer = copy.emplace_back(copy_without_pixels(source));
            auto mask = transform_mask(layer, W, H, nw, nh, [&](std::span<const std::uint8_t> m) {
                return rotate_flip_buffer(m, W, H, 1, kind);
            });
            if (!mask) return std::unexpected(mask.error());
            if (auto* t = layer.data.text()) {
                const float lw = static_cast<float>(layer.width), lh = static_cast<float>(layer.height);
                const std::uint32_t tw = quarter ? layer.height : layer.width;
                const std::uint32_t th = quarter ? layer.width : layer.height;
                auto done = transform_buffers(layer, source, tw, th, [&](std::span<const std::uint8_t> src, std::uint32_t sw,
                                                                  std::uint32_t sh, std::uint32_t bpp) {
                    return rotate_flip_buffer(src, sw, sh, bpp, kind);
                });
                if (!done) return std::unexpected(done.error());
                turn_text(*t, kind, fw, fh, lw, lh);
            } else {
                turn_shapes(layer, kind, fw, fh);
                // A layer of another size than the canvas is first laid on
                // the canvas, so it turns about the canvas, not about itself.
                auto done = transform_buffers(layer, source, nw, nh, [&](std::span<const std::uint8_t> src, std::uint32_t sw,
                                                                  std::uint32_t sh, std::uint32_t bpp) -> Result {
                    if (sw == W && sh == H) return rotate_flip_buffer(src, W, H, bpp, kind);
                    Result placed = place_buffer(src, sw, sh, W, H, bpp, 0, 0, 0);
                    if (!placed) return placed;
                    return rotate_flip_buffer(*placed, W, H, bpp, kind);
                });
                if (!done) return std::unexpected(done.error());
            }
            layer.invalidate();
        }
        std::optional<Bytes> selection;
        if (selection_mask) {
            Result m = rotate_flip_buffer(*selection_mask, W, H, 1, kind);
            if (!m) return std::unexpected(m.error());
            selection = std::move(*m);
        }
        static constexpr const char* kLabels[] = {
            "Rotate Document 90 Degrees Clockwise", "Rotate Document 90 Degrees Counterclockwise",
            "Rotate Document 180 Degrees", "Flip Document Horizontal", "Flip Document Vertical"};
        replace_document_state(std::move(copy), nw, nh, resolution_ppi, std::move(selection),
                               kLabels[static_cast<std::size_t>(kind)]);
        return true;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

std::expected<bool, std::string> Document::resize_image(std::uint32_t w, std::uint32_t h, ResampleFilter filter,
                                                        float ppi) {
    if (auto ok = check_new_canvas(w, h); !ok) return std::unexpected(ok.error());
    if (!std::isfinite(ppi) || !(ppi > 0.0f))
        return std::unexpected("resolution PPI must be finite and greater than zero");
    const std::uint32_t W = width, H = height;
    if (w == W && h == H && ppi == resolution_ppi) return false;
    const float sx = static_cast<float>(w) / static_cast<float>(W);
    const float sy = static_cast<float>(h) / static_cast<float>(H);
    const float s = std::sqrt(sx * sy);
    try {
        LayerList copy;
        copy.reserve(layers.size());
        for (auto& source : layers) {
            Layer& layer = copy.emplace_back(copy_without_pixels(source));
            auto mask = transform_mask(layer, W, H, w, h, [&](std::span<const std::uint8_t> m) {
                return resample_mask_buffer(m, W, H, w, h, filter);
            });
            if (!mask) return std::unexpected(mask.error());
            auto* text = layer.data.text();
            if (!text) scale_shapes(layer, sx, sy, s);
            // Text layers are scaled from their own size; other layers keep
            // their place on the canvas, so a side of canvas length becomes
            // exactly the new canvas length.
            auto lw = text ? scale_side(layer.width, sx) : scaled_side(layer.width, W, w, sx);
            auto lh = text ? scale_side(layer.height, sy) : scaled_side(layer.height, H, h, sy);
            if (!lw) return std::unexpected(lw.error());
            if (!lh) return std::unexpected(lh.error());
            auto done = transform_buffers(layer, source, *lw, *lh, [&](std::span<const std::uint8_t> src, std::uint32_t sw,
                                                                std::uint32_t sh, std::uint32_t bpp) {
                return bpp == 4 ? resample_rgba_buffer(src, sw, sh, *lw, *lh, filter)
                                : resample_mask_buffer(src, sw, sh, *lw, *lh, filter);
            });
            if (!done) return std::unexpected(done.error());
            if (text) {
                text->size *= s;
                text->x *= sx;
                text->y *= sy;
                text->offset_x *= sx;
                text->offset_y *= sy;
                text->unrotated_w *= sx;
                text->unrotated_h *= sy;
            }
            layer.invalidate();
        }
        std::optional<Bytes> selection;
        if (selection_mask) {
            Result m = resample_mask_buffer(*selection_mask, W, H, w, h, filter);
            if (!m) return std::unexpected(m.error());
            selection = std::move(*m);
        }
        replace_document_state(std::move(copy), w, h, ppi, std::move(selection), "Resize Image");
        return true;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

std::expected<bool, std::string> Document::resize_canvas(std::uint32_t w, std::uint32_t h, CanvasAnchor horizontal,
                                                         CanvasAnchor vertical) {
    if (auto ok = check_new_canvas(w, h); !ok) return std::unexpected(ok.error());
    if (w == width && h == height) return false;
    const std::int64_t dx = anchor_offset(horizontal, w, width);
    const std::int64_t dy = anchor_offset(vertical, h, height);
    try {
        auto placed = place_document(layers, selection_mask, width, height, w, h, dx, dy);
        if (!placed) return std::unexpected(placed.error());
        replace_document_state(std::move(placed->first), w, h, resolution_ppi, std::move(placed->second),
                               "Resize Canvas");
        return true;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

void Document::crop(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    const std::uint32_t W = width, H = height;
    x = std::min(x, W);
    y = std::min(y, H);
    w = std::min(w, W - x);
    h = std::min(h, H - y);
    if (w == 0 || h == 0) return;
    if (x == 0 && y == 0 && w == W && h == H) return;
    // Masks, shapes, text and the selection move to the new origin with the
    // pixels, and the crop is one history entry like the other transforms,
    // so earlier entries never meet layers of a size they did not record.
    try {
        auto placed = place_document(layers, selection_mask, W, H, w, h, -static_cast<std::int64_t>(x),
                                     -static_cast<std::int64_t>(y));
        if (!placed) {
            log::warn(kLogTarget, "crop to {}x{} at ({}, {}) failed: {}", w, h, x, y, placed.error());
            return;
        }
        replace_document_state(std::move(placed->first), w, h, resolution_ppi, std::move(placed->second), "Crop");
    } catch (const std::bad_alloc&) {
        log::warn(kLogTarget, "crop to {}x{} at ({}, {}) failed: out of memory", w, h, x, y);
    }
}

}  // namespace mesk::document
