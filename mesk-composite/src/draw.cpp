#include "draw.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <new>
#include <vector>

#include "adjustment_rows.hpp"
#include "layer_effects.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/blend/span.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::composite::detail {

namespace {

using protocol::LayerType;

struct RowParams {
    MaskSampler mask;
    std::optional<BaseAlpha> base;
    float opacity = 1.0f;
    blend::SpanFunction span = nullptr;  // the layer's blend mode
};

// Mask factors and clip-base alphas are gathered this many pixels at a time.
constexpr std::uint32_t kGatherRun = 256;

// The row step on one contiguous run of source pixels: mask factor, clipping
// by the base's alpha, then blend_pixel with the layer's mode (its span
// function, which gives the same bytes many pixels at a time).
void blend_run(const RowParams& p, std::uint8_t* dst, const std::uint8_t* src, std::uint32_t x, std::uint32_t n,
               std::uint32_t y) {
    blend::SpanParams sp{p.opacity, blend::SpanKind::Layer};
    if (!p.mask.present && !p.base) {
        p.span(dst, src, n, sp);
        return;
    }
    std::uint8_t coverage[kGatherRun], clip[kGatherRun];
    for (std::uint32_t i = 0; i < n; i += kGatherRun) {
        const std::uint32_t k = std::min(kGatherRun, n - i);
        if (p.mask.present) {
            p.mask.row(x + i, y, k, coverage);
            sp.coverage = coverage;
        }
        if (p.base) {
            p.base->row(x + i, y, k, clip);
            sp.clip = clip;
        }
        p.span(dst + std::size_t{i} * 4, src + std::size_t{i} * 4, k, sp);
    }
}

// ---------------------------------------------------------------------------
// The work of one composite is prepared once (effects rendered or taken from
// the cache, impasto lit, tables built, the row step of each layer chosen)
// into a list of steps, and then run band by band: every band of rows goes
// through all the steps while it sits in the cache, instead of every layer
// passing over the whole canvas. Each pixel meets the same steps in the same
// order, so the picture is the one a layer-by-layer walk draws.

// One layer ready to draw: its pixel source, its rectangle on the canvas and
// its row step with the mode fixed.
struct DrawStep {
    EffectPixels fx;             // keeps effect pixels (or the cache lock) alive
    std::vector<std::uint8_t> lit;  // impasto-lit pixels
    std::span<const std::uint8_t> source;
    std::int64_t src_x = 0, src_y = 0;  // canvas position of source pixel (0, 0)
    std::uint32_t stride = 0;           // source row length in pixels
    bool use_tiles = false;
    std::optional<TileSource> tiles;
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    RowParams params;

    std::size_t held_bytes() const { return fx.storage.size() + lit.size(); }
};

// The n source pixels of canvas row y from column x on; fewer (or none) where
// the source ends: the rest is transparent.
std::uint32_t source_run(const DrawStep& d, std::uint32_t x, std::uint32_t y, std::uint32_t n,
                         const std::uint8_t** out) {
    const std::uint64_t first =
        (static_cast<std::uint64_t>(y - d.src_y) * d.stride + static_cast<std::uint64_t>(std::int64_t{x} - d.src_x)) *
        4;
    if (first >= d.source.size()) return 0;
    *out = d.source.data() + first;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, (d.source.size() - first) / 4));
}

void draw_row(const DrawStep& d, const Surface& surface, std::uint32_t y) {
    const std::uint8_t* src = nullptr;
    if (d.use_tiles) {
        const std::uint32_t ty = y / 256;
        for (std::uint32_t tx = d.x0 / 256; std::uint64_t{tx} * 256 < d.x1; ++tx) {
            if (!d.tiles->has_tile(d.tiles->context, tx, ty)) continue;  // an empty tile skips up to 256 pixels
            const std::uint32_t xa = std::max(d.x0, tx * 256);
            const auto xb = static_cast<std::uint32_t>(std::min<std::uint64_t>(d.x1, std::uint64_t{tx} * 256 + 256));
            const std::uint32_t n = source_run(d, xa, y, xb - xa, &src);
            if (n != 0) blend_run(d.params, surface.at(xa, y), src, xa, n, y);
        }
        return;
    }
    const std::uint32_t n = source_run(d, d.x0, y, d.x1 - d.x0, &src);
    if (n != 0) blend_run(d.params, surface.at(d.x0, y), src, d.x0, n, y);
}

// An adjustment layer ready to apply to the rectangle.
struct AdjustStep {
    AdjustmentEvaluator ev;
    MaskSampler mask;
    std::optional<BaseAlpha> clip;  // a clipped adjustment's base
    float opacity = 1.0f;
    bool direct = false;
    std::uint32_t mode = 0;
};

// How a group's result reaches its parent.
struct GroupStep {
    const Layer* group = nullptr;
    float opacity = 1.0f;
};

struct Step {
    enum class Kind : std::uint8_t { Draw, Adjust, BeginIsolated, EndIsolated, BeginMixed, EndMixed };
    Kind kind;
    std::size_t index;  // into the program's list of that kind
};

// Rows of one band: an ordinary band covers about this many pixels (a few
// hundred KiB of canvas and of each layer, well inside the cache).
constexpr std::uint64_t kBandPixels = 16384;
// Effect renders and impasto copies made for one composite are held until its
// steps have run; past this many bytes the steps prepared so far are run
// first, so a document of many such layers does not hold them all at once.
constexpr std::size_t kHeldBudget = std::size_t{512} << 20;

class Program {
public:
    explicit Program(Rect rect) : rect_(rect) {}

    // The rectangle is cleared to transparent band by band before the first
    // steps draw on it.
    void clear_first() { clear_ = true; }

    bool empty() const { return steps_.empty(); }
    std::size_t held_bytes() const { return held_; }

    void add_draw(DrawStep&& d) {
        held_ += d.held_bytes();
        draws_.push_back(std::move(d));
        steps_.push_back({Step::Kind::Draw, draws_.size() - 1});
    }
    void add_adjust(AdjustStep&& a) {
        adjusts_.push_back(std::move(a));
        steps_.push_back({Step::Kind::Adjust, adjusts_.size() - 1});
    }
    // Opens a group drawn on its own transparent buffer (isolated) or over a
    // snapshot of what lies below (mixed pass-through).
    void begin_group(bool isolated, const Layer& group, float opacity) {
        groups_.push_back({&group, opacity});
        steps_.push_back({isolated ? Step::Kind::BeginIsolated : Step::Kind::BeginMixed, groups_.size() - 1});
        open_.push_back(groups_.size() - 1);
        max_depth_ = std::max(max_depth_, open_.size());
    }
    void end_group(bool isolated) {
        steps_.push_back({isolated ? Step::Kind::EndIsolated : Step::Kind::EndMixed, open_.back()});
        open_.pop_back();
    }
    // Drops the group opened last when nothing was added inside it.
    bool drop_empty_group() {
        const Step::Kind k = steps_.back().kind;
        if (k != Step::Kind::BeginIsolated && k != Step::Kind::BeginMixed) return false;
        steps_.pop_back();
        groups_.pop_back();
        open_.pop_back();
        return true;
    }

    // Runs every step over the rectangle, band by band (bands side by side on
    // the pool when `parallel`), then forgets them.
    void run(Surface surface, bool parallel);

private:
    void run_band(Surface surface, std::uint32_t y0, std::uint32_t y1) const;

    Rect rect_;
    std::vector<Step> steps_;
    std::deque<DrawStep> draws_;
    std::vector<AdjustStep> adjusts_;
    std::vector<GroupStep> groups_;
    std::vector<std::size_t> open_;  // groups begun and not yet ended
    std::size_t held_ = 0;
    std::size_t max_depth_ = 0;
    bool clear_ = false;
};

// Group buffers and snapshots of one band, one per nesting level, kept per
// thread so bands reuse them. Their bytes are whatever an earlier band left:
// every user clears or copies over the band before reading it.
PixelBytes& band_buffer(std::size_t level, std::size_t bytes) {
    thread_local std::vector<PixelBytes> buffers;
    if (buffers.size() <= level) buffers.resize(level + 1);
    auto& b = buffers[level];
    if (b.size() < bytes) b.resize(bytes);
    return b;
}

void Program::run_band(Surface surface, std::uint32_t y0, std::uint32_t y1) const {
    const Rect band{rect_.x0, y0, rect_.x1, y1};
    const std::size_t stride = std::size_t{band.width()} * 4;
    const std::size_t band_bytes = stride * band.height();
    struct Level {
        Surface surface;
        const std::uint8_t* snapshot = nullptr;
    };
    // Level 0 is the destination; each open group adds one.
    Level levels[64];
    std::vector<Level> deep;  // nesting deeper than the fixed array
    Level* stack = max_depth_ < 64 ? levels : (deep.resize(max_depth_ + 1), deep.data());
    std::size_t top = 0;
    stack[0] = {surface, nullptr};
    if (clear_)
        for (std::uint32_t y = y0; y < y1; ++y) std::memset(surface.at(band.x0, y), 0, stride);
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Kind::Draw: {
                const DrawStep& d = draws_[step.index];
                const std::uint32_t from = std::max(y0, d.y0), to = std::min(y1, d.y1);
                for (std::uint32_t y = from; y < to; ++y) draw_row(d, stack[top].surface, y);
                break;
            }
            case Step::Kind::Adjust: {
                const AdjustStep& a = adjusts_[step.index];
                const auto& t = a.ev.channel_tables;
                for (std::uint32_t y = y0; y < y1; ++y) {
                    std::uint8_t* px = stack[top].surface.at(band.x0, y);
                    if (a.direct) lookup_span(px, band.x0, band.x1, t[0].data(), t[1].data(), t[2].data());
                    else
                        adjust_span(px, y, band.x0, band.x1, a.mask, a.ev, a.opacity, a.mode,
                                    a.clip ? &*a.clip : nullptr);
                }
                break;
            }
            case Step::Kind::BeginIsolated: {
                auto& buffer = band_buffer(top, band_bytes);
                std::memset(buffer.data(), 0, band_bytes);
                stack[top + 1] = {Surface{buffer.data(), band.x0, y0, band.width()}, nullptr};
                ++top;
                break;
            }
            case Step::Kind::EndIsolated: {
                const GroupStep& g = groups_[step.index];
                const Surface group = stack[top].surface;
                --top;
                for (std::uint32_t y = y0; y < y1; ++y)
                    blend_group_row(stack[top].surface, group, *g.group, band.x0, band.x1, y, g.opacity);
                break;
            }
            case Step::Kind::BeginMixed: {
                auto& snapshot = band_buffer(top, band_bytes);
                for (std::uint32_t y = y0; y < y1; ++y)
                    std::memcpy(snapshot.data() + (y - y0) * stride, stack[top].surface.at(band.x0, y), stride);
                stack[top + 1] = {stack[top].surface, snapshot.data()};
                ++top;
                break;
            }
            case Step::Kind::EndMixed: {
                const GroupStep& g = groups_[step.index];
                const std::uint8_t* snapshot = stack[top].snapshot;
                --top;
                for (std::uint32_t y = y0; y < y1; ++y)
                    mix_passthrough_row(stack[top].surface, snapshot + (y - y0) * stride, *g.group, band.x0, band.x1,
                                        y, g.opacity);
                break;
            }
        }
    }
}

void Program::run(Surface surface, bool parallel) {
    if ((!steps_.empty() || clear_) && !rect_.empty()) {
        const auto rows = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(kBandPixels / std::max<std::uint32_t>(rect_.width(), 1), 1, rect_.height()));
        const std::size_t bands = (rect_.height() + rows - 1) / rows;
        const auto band = [&](std::size_t b) {
            const std::uint32_t y0 = rect_.y0 + static_cast<std::uint32_t>(b) * rows;
            run_band(surface, y0, std::min(rect_.y1, y0 + rows));
        };
        if (parallel && bands > 1) {
            mesk::parallel::parallel_for(0, bands, [&](std::size_t b, std::size_t e) {
                for (; b < e; ++b) band(b);
            });
        } else {
            for (std::size_t b = 0; b < bands; ++b) band(b);
        }
    }
    steps_.clear();
    draws_.clear();
    adjusts_.clear();
    groups_.clear();
    held_ = 0;
    max_depth_ = open_.size();
    clear_ = false;
}

// Curves and brightness/contrast in Normal mode at full opacity without a
// mask or a clip map each colour straight through their tables: the blended
// row step computes exactly that there (blend_pixel returns the opaque mapped
// colour, the alpha byte stays), so both compositors take the table lookup.
// A clipped adjustment acts only where its base shows, as a clipped layer
// draws only there; with no base it acts nowhere.
std::optional<AdjustStep> prepare_adjustment(const Layer& layer, const Layer* clip_base) {
    if (layer.clipping_mask && !clip_base) return std::nullopt;
    AdjustStep a{precompute_adjustment_luts(*layer.adjustment)};
    a.mask = MaskSampler::of(layer);
    if (layer.clipping_mask) a.clip = BaseAlpha::of(*clip_base);
    a.opacity = clamped_opacity(layer.opacity);
    a.direct =
        !layer.mask && !a.clip && layer.blend_mode == blend::BlendMode::Normal && a.opacity >= 1.0f &&
        (a.ev.kind == AdjustmentEvaluator::Kind::Curves || a.ev.kind == AdjustmentEvaluator::Kind::BrightnessContrast);
    a.mode = layer_mode(layer.blend_mode);
    return a;
}

// Prepares one non-group, non-adjustment layer; nothing when it draws
// nothing. `clipped` with no base draws nothing. `all_entries` selects the
// full compositor's effect rule (any effect or style entry, converted all);
// otherwise only enabled entries count.
std::optional<DrawStep> prepare_layer(const Layer& layer, const Layer* clip_base, bool clipped,
                                      const std::optional<TileSource>& tiles, bool all_entries, Rect rect,
                                      std::span<const protocol::Pattern> patterns) {
    if (clipped && !clip_base) return std::nullopt;
    const std::uint32_t w = layer.width;
    const std::uint32_t h = layer.height;
    if (w == 0 || h == 0) return std::nullopt;
    const Origin o = layer_origin(layer);
    // The layer's part of the rectangle when read by the pixel rule (at its
    // origin), and when read from tiles (which are always cut at (0, 0)).
    struct Area {
        std::int64_t x0, y0, x1, y1;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    const auto area_at = [&](Origin at) {
        return Area{std::max<std::int64_t>({rect.x0, at.x, 0}), std::max<std::int64_t>({rect.y0, at.y, 0}),
                    std::min<std::int64_t>(std::int64_t{at.x} + w, rect.x1),
                    std::min<std::int64_t>(std::int64_t{at.y} + h, rect.y1)};
    };
    const Area own = area_at(o);
    const bool tile_candidate = tiles && layer.layer_type != LayerType::Text;
    const Area tiled = tile_candidate ? area_at({}) : own;
    // A text's effects may reach the rectangle when the text does not.
    if (own.empty() && tiled.empty() && !layer.data.text()) return std::nullopt;
    std::int64_t lx0 = own.x0, ly0 = own.y0, lx1 = own.x1, ly1 = own.y1;

    DrawStep d;
    // Pixels to draw when they are not the layer's own: effects (cached pixels
    // are read in place under the cache lock) and impasto lighting.
    d.fx = effect_pixels(layer, all_entries, patterns);
    d.source = d.fx.active ? d.fx.pixels : std::span<const std::uint8_t>(layer.pixels);
    bool from_buffer = d.fx.active;
    d.src_x = o.x;
    d.src_y = o.y;
    d.stride = w;
    if (const std::uint32_t m = d.fx.active ? d.fx.margin : 0; m > 0) {
        // Effects reaching past a text's own box are drawn whole.
        const std::int64_t fx0 = std::int64_t{o.x} - m, fy0 = std::int64_t{o.y} - m;
        const std::int64_t fw = std::int64_t{w} + 2 * std::int64_t{m}, fh = std::int64_t{h} + 2 * std::int64_t{m};
        const Area framed{std::max<std::int64_t>({rect.x0, fx0, 0}), std::max<std::int64_t>({rect.y0, fy0, 0}),
                          std::min<std::int64_t>(fx0 + fw, rect.x1), std::min<std::int64_t>(fy0 + fh, rect.y1)};
        if (framed.empty()) return std::nullopt;
        lx0 = framed.x0, ly0 = framed.y0, lx1 = framed.x1, ly1 = framed.y1;
        d.src_x = fx0;
        d.src_y = fy0;
        d.stride = static_cast<std::uint32_t>(fw);
    }
    const bool impasto = layer.impasto_depth > 0.0f && layer.heightmap &&
                         layer.heightmap->size() == static_cast<std::uint64_t>(w) * h;
    if ((from_buffer || impasto) && own.empty() && d.fx.margin == 0) return std::nullopt;
    if (impasto) {
        // Light a private copy of just the part being drawn, plus a one-pixel
        // margin for the slopes (clamped to the layer, whose own edges the
        // lighting treats alike): the same pixels as lighting the whole layer.
        const auto cx0 = static_cast<std::uint32_t>(lx0 - o.x), cx1 = static_cast<std::uint32_t>(lx1 - o.x);
        const auto cy0 = static_cast<std::uint32_t>(ly0 - o.y), cy1 = static_cast<std::uint32_t>(ly1 - o.y);
        const std::uint32_t wx0 = cx0 > 0 ? cx0 - 1 : 0, wx1 = std::min(cx1 + 1, w);
        const std::uint32_t wy0 = cy0 > 0 ? cy0 - 1 : 0, wy1 = std::min(cy1 + 1, h);
        const std::uint32_t ww = wx1 - wx0, wh = wy1 - wy0;
        d.lit.assign(std::size_t{ww} * wh * 4, 0);
        PixelBytes heights(std::size_t{ww} * wh);  // every row copied below
        for (std::uint32_t y = 0; y < wh; ++y) {
            const std::uint64_t row = std::uint64_t{wy0 + y} * w + wx0;
            std::memcpy(heights.data() + std::size_t{y} * ww, layer.heightmap->data() + row, ww);
            const std::uint64_t from = row * 4;
            if (from < d.source.size())  // pixels past the end stay transparent
                std::memcpy(d.lit.data() + std::size_t{y} * ww * 4, d.source.data() + from,
                            std::min<std::uint64_t>(std::uint64_t{ww} * 4, d.source.size() - from));
        }
        d.fx.release();
        d.fx.storage = {};
        fx::apply_impasto(d.lit, ww, wh, cx0 - wx0, cy0 - wy0, cx1 - wx0, cy1 - wy0, heights, layer.impasto_depth,
                          layer.impasto_angle, layer.impasto_altitude);
        d.source = d.lit;
        d.src_x = o.x + std::int64_t{wx0};
        d.src_y = o.y + std::int64_t{wy0};
        d.stride = ww;
        from_buffer = true;
    }
    d.use_tiles = !from_buffer && tile_candidate;
    if (d.use_tiles) {
        if (tiles->empty || tiled.empty()) return std::nullopt;
        d.tiles = tiles;
        // Tiles are cut at the canvas corner: the pixels are read from there.
        d.src_x = 0;
        d.src_y = 0;
        lx0 = tiled.x0, ly0 = tiled.y0, lx1 = tiled.x1, ly1 = tiled.y1;
    } else if (own.empty() && d.fx.margin == 0) {
        return std::nullopt;
    }

    d.params.mask = MaskSampler::of(layer);
    if (clipped) d.params.base = BaseAlpha::of(*clip_base);
    d.params.opacity = clamped_opacity(layer.opacity);
    d.x0 = static_cast<std::uint32_t>(lx0), d.x1 = static_cast<std::uint32_t>(lx1);
    d.y0 = static_cast<std::uint32_t>(ly0), d.y1 = static_cast<std::uint32_t>(ly1);
    d.params.span = blend::span_function(layer_mode(layer.blend_mode));
    return d;
}

void add_layer(Program& program, const Layer& layer, const Layer* clip_base, bool clipped,
               const std::optional<TileSource>& tiles, bool all_entries, Rect rect, const Pass& pass) {
    if (auto d = prepare_layer(layer, clip_base, clipped, tiles, all_entries, rect, pass.patterns))
        program.add_draw(std::move(*d));
}

void add_flat(Program& program, std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass,
              bool parallel) {
    // Flat clip bases: the nearest layer below whose clipping_mask is clear,
    // whatever its kind or visibility.
    std::optional<std::size_t> last_unclipped;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const std::optional<std::size_t> base = last_unclipped;
        if (!layer.clipping_mask) last_unclipped = i;
        if (!layer.visible || layer.layer_type == LayerType::Group) continue;
        if (layer.adjustment) {
            if (auto a = prepare_adjustment(layer, base ? &layers[*base] : nullptr)) program.add_adjust(std::move(*a));
        } else {
            add_layer(program, layer, base ? &layers[*base] : nullptr, layer.clipping_mask, pass.tiles(i),
                      !pass.tiled, rect, pass);
        }
        if (program.held_bytes() > kHeldBudget) program.run(surface, parallel);
    }
}

// The group recursion; at the top level (`surface` given) the steps prepared
// so far run whenever they hold too many bytes.
void add_children(Program& program, std::span<const Layer> layers, const GroupTree& tree,
                  std::optional<std::size_t> group, Rect rect, const Pass& pass, const Surface* surface,
                  bool parallel) {
    for (std::size_t c : tree.list(group)) {
        const Layer& layer = layers[c];
        if (!is_group(layer)) {
            if (!layer.visible || layer.layer_type == LayerType::Group) continue;
            if (layer.adjustment) {
                const auto base = tree.clip_base[c];
                if (auto a = prepare_adjustment(layer, base ? &layers[*base] : nullptr))
                    program.add_adjust(std::move(*a));
            } else if (layer.clipping_mask) {
                // Drawn from its own (effect) pixels limited by the base's
                // alpha: what drawing make_clipped_layer's copy gives, without
                // copying the layer.
                const auto base = tree.clip_base[c];
                if (base) add_layer(program, layer, &layers[*base], true, std::nullopt, true, rect, pass);
            } else {
                add_layer(program, layer, nullptr, false, pass.tiles(c), !pass.tiled, rect, pass);
            }
        } else {
            if (!layer.visible || !std::isfinite(layer.opacity)) continue;
            const float w = std::clamp(layer.opacity, 0.0f, 1.0f);
            if (w == 0.0f) continue;
            const bool pass_through = layer.blend_mode == blend::BlendMode::PassThrough;
            if (pass_through && w >= 1.0f && !layer.mask && !group_contains_adjustment(tree, layers, c)) {
                // Direct pass-through: the children draw straight into the parent.
                add_children(program, layers, tree, c, rect, pass, nullptr, parallel);
            } else {
                // Isolated: the subtree is composited on its own transparent
                // buffer; mixed pass-through: over what lies below, mixed with
                // a snapshot of it afterwards.
                const bool isolated = !pass_through || group_contains_adjustment(tree, layers, c);
                program.begin_group(isolated, layer, w);
                add_children(program, layers, tree, c, rect, pass, nullptr, parallel);
                // An isolated group with nothing drawn blends nothing; a mixed
                // one still mixes its (unchanged) snapshot back.
                if (!(isolated && program.drop_empty_group())) program.end_group(isolated);
            }
        }
        if (surface && program.held_bytes() > kHeldBudget) program.run(*surface, parallel);
    }
}

}  // namespace

void blend_group_row(const Surface& destination, const Surface& group_buffer, const Layer& group, std::uint32_t x0,
                     std::uint32_t x1, std::uint32_t y, float opacity) {
    if (x0 >= x1) return;
    const MaskSampler mask = MaskSampler::of(group);
    const blend::SpanFunction span = blend::span_function(layer_mode(group.blend_mode));
    blend::SpanParams sp{opacity, blend::SpanKind::Group};
    if (!mask.present) {
        span(destination.at(x0, y), group_buffer.at(x0, y), x1 - x0, sp);
        return;
    }
    std::uint8_t coverage[kGatherRun];
    sp.coverage = coverage;
    for (std::uint32_t x = x0; x < x1; x += kGatherRun) {
        const std::uint32_t k = std::min(kGatherRun, x1 - x);
        mask.row(x, y, k, coverage);
        span(destination.at(x, y), group_buffer.at(x, y), k, sp);
    }
}

void mix_passthrough_row(const Surface& destination, const std::uint8_t* snapshot, const Layer& group,
                         std::uint32_t x0, std::uint32_t x1, std::uint32_t y, float opacity) {
    const MaskSampler mask = MaskSampler::of(group);
    std::uint8_t* d = destination.at(x0, y);
    const std::uint8_t* s = snapshot;
    for (std::uint32_t x = x0; x < x1; ++x, d += 4, s += 4) {
        float g = opacity * static_cast<float>(mask.at(x, y)) / 255.0f;
        if (g >= 1.0f) continue;  // the drawn result stays
        g = std::clamp(g, 0.0f, 1.0f);
        const float ab = static_cast<float>(s[3]) / 255.0f;
        const float aa = static_cast<float>(d[3]) / 255.0f;
        const float a = g * aa + (1.0f - g) * ab;
        if (a <= 1.1920929e-7f) {
            store_px(d, 0);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const float cb = static_cast<float>(s[c]) / 255.0f;
            const float ca = static_cast<float>(d[c]) / 255.0f;
            d[c] = round_byte(((1.0f - g) * cb * ab + g * ca * aa) / a * 255.0f);
        }
        d[3] = round_byte(a * 255.0f);
    }
}

void blend_group_buffer(Surface destination, Surface group_buffer, const Layer& group, Rect rect, float opacity) {
    for_rows(rect.y0, rect.y1, rect.large(), [&](std::uint32_t y) {
        blend_group_row(destination, group_buffer, group, rect.x0, rect.x1, y, opacity);
    });
}

void mix_passthrough(Surface destination, const std::uint8_t* snapshot, const Layer& group, Rect rect,
                     float opacity) {
    const std::size_t stride = std::size_t{rect.width()} * 4;
    for_rows(rect.y0, rect.y1, rect.large(), [&](std::uint32_t y) {
        mix_passthrough_row(destination, snapshot + (y - rect.y0) * stride, group, rect.x0, rect.x1, y, opacity);
    });
}

void composite_children(std::span<const Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                        Rect rect, Surface surface, const Pass& pass, bool clear) {
    const bool parallel = pass.parallel_layers(rect);
    Program program(rect);
    if (clear) program.clear_first();
    add_children(program, layers, tree, group, rect, pass, &surface, parallel);
    program.run(surface, parallel);
}

void composite_slice(std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass, bool clear) {
    if (rect.empty()) return;
    if (auto tree = build_group_tree(layers)) {
        composite_children(layers, *tree, std::nullopt, rect, surface, pass, clear);
        return;
    }
    const bool parallel = pass.parallel_layers(rect);
    Program program(rect);
    if (clear) program.clear_first();
    add_flat(program, layers, rect, surface, pass, parallel);
    program.run(surface, parallel);
}

}  // namespace mesk::composite::detail
