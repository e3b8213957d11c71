#include "mesk/psd/psd_import.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "mesk/fx/patterns.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/psd/blend_keys.hpp"
#include "mesk/psd/psd_channel.hpp"
#include "mesk/psd/psd_reader.hpp"
#include "mesk/psd/sections.hpp"
#include "mesk/psd/sequential.hpp"
#include "mesk/psd/vector_mask.hpp"
#include "mesk/psd/zip_channel.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/support/written_rows.hpp"

namespace mesk::psd {

namespace {

using protocol::Layer;
using protocol::LayerType;

// The editor's own painting state of a layer, when it matches the canvas.
void apply_mesk_block(const std::vector<std::uint8_t>& b, std::uint32_t W, std::uint32_t H, Layer& layer) {
    if (b.size() < 50 || std::memcmp(b.data(), "MESK", 4) != 0) return;
    const std::uint32_t w = be32(b.data() + 6), h = be32(b.data() + 10);
    const std::uint64_t P = be32(b.data() + 14), Hm = be32(b.data() + 18), Wm = be32(b.data() + 22);
    if (w != W || h != H || P != static_cast<std::uint64_t>(w) * h * 4) return;
    if (50 + P + Hm + Wm > b.size()) return;
    const auto* d = b.data();
    layer.pixels = pixel_bytes_of({d + 50, static_cast<std::size_t>(P)});
    if (Hm != 0) layer.heightmap = pixel_bytes_of({d + 50 + P, static_cast<std::size_t>(Hm)});
    if (Wm != 0) layer.wetness_map = pixel_bytes_of({d + 50 + P + Hm, static_cast<std::size_t>(Wm)});
    layer.wetness_updated_unix_ms =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(be32(d + 26)) << 32) | be32(d + 30));
    auto f32 = [&](std::size_t off) { return std::bit_cast<float>(be32(d + off)); };
    layer.drying_half_life_secs = f32(34);
    layer.impasto_depth = f32(38);
    layer.impasto_angle = f32(42);
    layer.impasto_altitude = f32(46);
}

// A layer moved partly off the canvas keeps a mask over its whole rectangle,
// whose top or left edge may then lie above or left of the canvas; the
// document applies masks whose rectangle starts on the canvas. The mask is
// cut to the canvas: outside it nothing is drawn anyway, and where the stored
// rows run short the default colour stands, as it would have.
void fit_mask_to_canvas(Layer& layer, std::uint32_t W, std::uint32_t H) {
    if (!layer.mask || !layer.mask_bounds) return;
    const protocol::MaskBounds b = *layer.mask_bounds;
    if (b.top >= 0 && b.left >= 0 && b.bottom <= static_cast<std::int64_t>(H) &&
        b.right <= static_cast<std::int64_t>(W))
        return;
    const std::int64_t bw = std::max<std::int64_t>(0, static_cast<std::int64_t>(b.right) - b.left);
    const std::int64_t x0 = std::max<std::int64_t>(b.left, 0), x1 = std::min<std::int64_t>(b.right, W);
    const std::int64_t y0 = std::max<std::int64_t>(b.top, 0), y1 = std::min<std::int64_t>(b.bottom, H);
    if (x0 >= x1 || y0 >= y1) {
        layer.mask = PixelBytes{};
        layer.mask_bounds = protocol::MaskBounds{};
        return;
    }
    const PixelBytes& m = *layer.mask;
    PixelBytes cut(static_cast<std::size_t>((x1 - x0) * (y1 - y0)), layer.mask_default_color);
    std::size_t at = 0;
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x, ++at) {
            const auto i = static_cast<std::uint64_t>((y - b.top) * bw + (x - b.left));
            if (i < m.size()) cut[at] = m[i];
        }
    }
    layer.mask = std::move(cut);
    layer.mask_bounds = protocol::MaskBounds{static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x0),
                                             static_cast<std::int32_t>(y1), static_cast<std::int32_t>(x1)};
}

// A vector mask is drawn into the layer mask: alone it becomes the mask, over
// a pixel mask the two multiply, as both limit the layer.
void apply_vector_mask(const SequentialLayer& rec, std::uint32_t W, std::uint32_t H, Layer& layer) {
    if (!rec.vector_mask) return;
    auto drawn = rasterize_vector_mask(*rec.vector_mask, W, H);
    if (!drawn) return;
    if (layer.mask && layer.mask_bounds) {
        const protocol::MaskBounds b = *layer.mask_bounds;
        const std::int64_t bw = static_cast<std::int64_t>(b.right) - b.left;
        const PixelBytes& m = *layer.mask;
        for (std::uint32_t y = 0; y < H; ++y) {
            for (std::uint32_t x = 0; x < W; ++x) {
                std::uint8_t v = layer.mask_default_color;
                const std::int64_t X = x, Y = y;
                if (X >= b.left && X < b.right && Y >= b.top && Y < b.bottom) {
                    const std::uint64_t i = static_cast<std::uint64_t>(Y - b.top) * static_cast<std::uint64_t>(bw) +
                                            static_cast<std::uint64_t>(X - b.left);
                    if (i < m.size()) v = m[i];
                }
                std::uint8_t& d = (*drawn)[static_cast<std::size_t>(y) * W + x];
                d = static_cast<std::uint8_t>((d * v + 127) / 255);
            }
        }
    }
    layer.mask = std::move(*drawn);
    layer.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(H), static_cast<std::int32_t>(W)};
    layer.mask_default_color = 0;
}

std::uint32_t be32_at(std::span<const std::uint8_t> b, std::uint64_t p) {
    return static_cast<std::uint32_t>(b[p]) << 24 | static_cast<std::uint32_t>(b[p + 1]) << 16 |
           static_cast<std::uint32_t>(b[p + 2]) << 8 | b[p + 3];
}

// The horizontal pixels per inch of the resolution resource (16.16 fixed
// point), when the file has one of a usable value.
std::optional<float> file_resolution(std::span<const std::uint8_t> file) {
    if (file.size() < 30) return std::nullopt;
    const std::uint64_t res = 30 + std::uint64_t{be32_at(file, 26)};  // past the colour mode data
    if (res + 4 > file.size()) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(file.size(), res + 4 + be32_at(file, res));
    std::uint64_t at = res + 4;
    while (at + 12 <= end && std::memcmp(file.data() + at, "8BIM", 4) == 0) {
        const std::uint32_t id = static_cast<std::uint32_t>(file[at + 4]) << 8 | file[at + 5];
        const std::uint64_t name = file[at + 6];
        const std::uint64_t size_at = at + 6 + name + 1 + (name % 2 == 0 ? 1 : 0);
        if (size_at + 4 > end) break;
        const std::uint64_t size = be32_at(file, size_at);
        const std::uint64_t data = size_at + 4;
        if (size > end - data) break;
        if (id == 1005 && size >= 4) {
            const double ppi = be32_at(file, data) / 65536.0;
            if (ppi >= 1.0) return static_cast<float>(ppi);
            return std::nullopt;
        }
        at = data + size + (size % 2);
    }
    return std::nullopt;
}

// The document's patterns: the "Patt", "Pat2" and "Pat3" blocks that follow
// the layer info and the global mask info of the layer and mask section.
std::vector<protocol::Pattern> document_patterns(std::span<const std::uint8_t> file) {
    std::vector<protocol::Pattern> out;
    const std::uint64_t n = file.size();
    if (n < 30) return out;
    const std::uint64_t res = 30 + std::uint64_t{be32_at(file, 26)};
    if (res + 4 > n) return out;
    const std::uint64_t section = res + 4 + be32_at(file, res);
    if (section + 8 > n) return out;
    const std::uint64_t end = std::min<std::uint64_t>(n, section + 4 + be32_at(file, section));
    std::uint64_t at = section + 8 + std::uint64_t{be32_at(file, section + 4)};  // past the layer info
    if (at + 4 > end) return out;
    at += 4 + std::uint64_t{be32_at(file, at)};  // past the global mask info
    while (at + 12 <= end) {
        const auto b = file.subspan(at);
        if (std::memcmp(b.data(), "8BIM", 4) != 0 && std::memcmp(b.data(), "8B64", 4) != 0) break;
        const std::uint64_t len = be32_at(file, at + 8);
        const std::uint64_t body = at + 12;
        if (len > end - body) break;
        const auto key = b.subspan(4, 4);
        if (std::memcmp(key.data(), "Patt", 4) == 0 || std::memcmp(key.data(), "Pat2", 4) == 0 ||
            std::memcmp(key.data(), "Pat3", 4) == 0)
            for (auto& p : fx::read_pattern_list(file.subspan(body, len))) out.push_back(std::move(p));
        at = body + len + (4 - len % 4) % 4;
    }
    return out;
}

// The merged image as the one layer of a file without layer records, when
// the file holds it in a form the layers' decoder reads (raw or PackBits) and
// in a colour mode it converts (RGB, Grayscale, Duotone, Indexed).
std::optional<PsdLayer> merged_image_layer(const PsdSections& s) {
    const PsdImageData& d = s.image_data;
    const bool rgb = s.color_mode == 3, grey = s.color_mode == 1 || s.color_mode == 8 || s.color_mode == 2;
    if (!d.red || (rgb && (!d.green || !d.blue)) || (!rgb && !grey)) return std::nullopt;
    PsdLayer whole;
    whole.name = "Background";
    whole.right = static_cast<std::int32_t>(s.width) - 1;
    whole.bottom = static_cast<std::int32_t>(s.height) - 1;
    whole.has_area = true;
    whole.psd_width = s.width;
    whole.psd_height = s.height;
    whole.bytes_per_sample = s.depth == 16 ? 2 : 1;
    whole.channel_data[PsdChannelKind::Red] = *d.red;
    if (rgb) {
        whole.channel_data[PsdChannelKind::Green] = *d.green;
        whole.channel_data[PsdChannelKind::Blue] = *d.blue;
    }
    if (d.alpha) whole.channel_data[PsdChannelKind::TransparencyMask] = *d.alpha;
    return whole;
}

// An Indexed file's pixels come decoded as greys of their palette index:
// each one shown is painted in its palette colour, and the index the file
// names transparent is cleared.
void paint_indices(PixelBytes& pixels, const PsdSections& s) {
    if (s.palette.size() < 768) return;
    parallel::parallel_for_each(0, s.height, [&](std::size_t y) {
        std::uint8_t* row = pixels.data() + y * std::size_t{s.width} * 4;
        for (std::size_t x = 0; x < s.width; ++x) {
            std::uint8_t* px = row + x * 4;
            if (px[3] == 0) continue;  // off the layer, or clear: left as it is
            const std::uint8_t index = px[0];
            px[0] = s.palette[index];
            px[1] = s.palette[256 + std::size_t{index}];
            px[2] = s.palette[512 + std::size_t{index}];
            if (s.transparent_index && index == *s.transparent_index) px[3] = 0;
        }
    });
}

// `done_with` is told each part of `data` the import no longer reads.
using DoneWith = std::function<void(std::span<const std::uint8_t>)>;

// The stored bytes of a layer's channels, from the first to the last.
std::span<const std::uint8_t> channel_span(const PsdLayer& layer) {
    const std::uint8_t* lo = nullptr;
    const std::uint8_t* hi = nullptr;
    for (const auto& [kind, c] : layer.channel_data) {
        if (c.stored.empty()) continue;
        if (!lo || c.stored.data() < lo) lo = c.stored.data();
        if (!hi || c.stored.data() + c.stored.size() > hi) hi = c.stored.data() + c.stored.size();
    }
    if (!lo) return {};
    return {lo, static_cast<std::size_t>(hi - lo)};
}

// A layer whose rectangle holds pixels while none of its colour and alpha
// channels holds a byte is damaged: every writer stores samples (or RLE rows)
// for such a rectangle. It is refused before its canvas-sized buffer is made,
// so a few bytes cannot declare gigabytes of an empty layer.
std::optional<std::string> missing_pixels(const PsdLayer& layer) {
    if (!layer.has_area) return std::nullopt;
    for (const auto& [kind, c] : layer.channel_data) {
        const bool lane = kind == PsdChannelKind::Red || kind == PsdChannelKind::Green ||
                          kind == PsdChannelKind::Blue || kind == PsdChannelKind::TransparencyMask;
        if (lane && !c.data().empty()) return std::nullopt;
    }
    const std::int64_t w = std::int64_t{layer.right} - layer.left + 1, h = std::int64_t{layer.bottom} - layer.top + 1;
    return fmt::format("Layer '{}' has no pixel data for its {} × {} pixels", layer.name, w, h);
}

// Books the canvas rows each layer's rectangle covers. Layers that all cover
// the whole canvas are named as such ("2 layers of 3000 × 3000 pixels").
std::expected<void, std::string> book_layer_rectangles(memory::Budget& budget, const std::vector<PsdLayer>& layers,
                                                       std::uint32_t W, std::uint32_t H) {
    std::uint64_t held = 0, whole = 0, drawn = 0;
    for (const PsdLayer& l : layers) {
        if (!l.has_area) continue;
        // bottom and right are inclusive; what lies off the canvas is never placed.
        const std::int64_t x0 = std::max<std::int64_t>(l.left, 0),
                           x1 = std::min<std::int64_t>(std::int64_t{l.right} + 1, W);
        const std::int64_t y0 = std::max<std::int64_t>(l.top, 0),
                           y1 = std::min<std::int64_t>(std::int64_t{l.bottom} + 1, H);
        if (x1 <= x0 || y1 <= y0) continue;
        ++drawn;
        if (x1 - x0 == W && y1 - y0 == H) ++whole;
        const std::uint64_t bytes = memory::written_rows_bytes(
            std::uint64_t{W} * 4, static_cast<std::uint64_t>(x1 - x0) * 4, static_cast<std::uint64_t>(y1 - y0));
        held = bytes > ~std::uint64_t{0} - held ? ~std::uint64_t{0} : held + bytes;
    }
    if (drawn == 0) return {};
    if (whole == drawn) return budget.charge_layers(drawn, W, H);
    return budget.charge(held,
                         fmt::format("The pixels of {} on a {} × {} canvas",
                                     drawn == 1 ? std::string("one layer") : fmt::format("{} layers", drawn), W, H));
}

std::expected<PsdImport, std::string> import_bytes(std::span<const std::uint8_t> data, const ImportLimits& limits,
                                                   const DoneWith& done_with) {
    memory::Budget budget(limits.max_total_bytes);
    auto sections = parse_psd_sections(data, &budget, ZipChannels::Leave);
    if (!sections) return std::unexpected(sections.error().message());
    PsdSections& s = *sections;
    if (s.layers.empty() && s.groups.empty()) {
        // A flat file (only its merged image, as several programs write them)
        // opens as that image on one layer.
        if (auto whole = merged_image_layer(s)) s.layers.push_back(std::move(*whole));
    }
    if (s.layers.empty()) return std::unexpected(std::string("No layers found in PSD"));
    const std::uint32_t W = s.width, H = s.height;

    // Every returned layer owns a canvas-sized buffer, whose pages are made
    // only where something is written: a layer takes what its rectangle
    // covers of the canvas, a group nothing. All is booked before any is made.
    const std::uint64_t canvas_bytes = static_cast<std::uint64_t>(W) * H * 4;
    const std::uint64_t count = s.layers.size() + s.groups.size();
    if (auto c = book_layer_rectangles(budget, s.layers, W, H); !c) return std::unexpected(c.error());
    const std::uint64_t mask_budget = budget.limit() - budget.used();

    auto seq_r = parse_psd_sequential(data, mask_budget);
    SequentialPsd seq;
    if (seq_r) {
        seq = std::move(*seq_r);
    } else {
        log::error(kLogTarget, "parse_psd_sequential failed: {}. Effects will not be imported.", seq_r.error());
    }
    // Masks are decoded within what was left; from here they count.
    std::uint64_t mask_bytes = 0;
    for (const auto& l : seq.layers) mask_bytes += l.mask ? l.mask->size() : 0;
    if (auto c = budget.charge(mask_bytes, "The layer masks"); !c) return std::unexpected(c.error());

    // Every ordinary layer keeps its own copy of the image resources.
    if (!seq.image_resources.empty()) {
        const auto copies = budget.charge(s.layers.size() * seq.image_resources.size(),
                                          fmt::format("{} copies of the image resources", s.layers.size()));
        if (!copies) return std::unexpected(copies.error());
    }

    // Vector masks become canvas-sized layer masks.
    const auto vector_masks = static_cast<std::uint64_t>(
        std::count_if(seq.layers.begin(), seq.layers.end(), [](const SequentialLayer& l) { return l.vector_mask; }));
    if (vector_masks > 0) {
        const auto masks = budget.charge(vector_masks * (canvas_bytes / 4),
                                         fmt::format("{} vector masks of {} × {} pixels", vector_masks, W, H));
        if (!masks) return std::unexpected(masks.error());
    }

    std::vector<const SequentialLayer*> plain;
    for (const auto& l : seq.layers)
        if (!l.is_group && !l.is_section_end) plain.push_back(&l);

    auto& rng = rng::thread_rng();
    std::unordered_map<std::uint32_t, std::uint64_t> group_ids;
    for (const auto& [gid, g] : s.groups) group_ids.emplace(gid, rng.next_u64());
    auto parent_of = [&](const std::optional<std::uint32_t>& p) -> std::optional<std::uint64_t> {
        if (!p) return std::nullopt;
        auto it = group_ids.find(*p);
        if (it == group_ids.end()) return std::nullopt;
        return it->second;
    };

    // Pair each group with the folder record that opens it: the k-th group closed
    // in a top-down walk of the records is the k-th of group_order.
    std::unordered_map<std::uint32_t, const SequentialLayer*> folders;
    {
        std::vector<const SequentialLayer*> open;
        std::size_t closed = 0;
        for (auto it = seq.layers.rbegin(); it != seq.layers.rend(); ++it) {
            if (it->is_group) {
                open.push_back(&*it);
            } else if (it->is_section_end && !open.empty()) {
                if (closed < s.group_order.size()) folders.emplace(s.group_order[closed], open.back());
                ++closed;
                open.pop_back();
            }
        }
    }

    auto build_group = [&](const PsdGroup& g) {
        Layer l;
        l.layer_type = LayerType::Group;
        l.name = g.name;
        l.pixels = large_buffer::make(static_cast<std::size_t>(canvas_bytes), 0);
        l.width = W;
        l.height = H;
        l.id = group_ids.at(g.id);
        l.parent_id = parent_of(g.parent_group_id);
        if (auto f = folders.find(g.id); f != folders.end()) {
            const SequentialLayer& rec = *f->second;
            l.visible = rec.visible;
            l.opacity = rec.opacity;
            l.locked = rec.locked;
            l.collapsed = rec.collapsed;
            l.blend_mode = rec.blend_mode;
            // A group's mask limits everything drawn in it.
            l.mask = rec.mask;
            l.mask_bounds = rec.mask_bounds;
            l.mask_default_color = rec.mask_default_color;
            fit_mask_to_canvas(l, W, H);
            apply_vector_mask(rec, W, H, l);
            if (rec.section_blend_key) {
                const auto& k = *rec.section_blend_key;
                auto m = blend_mode_from_key({reinterpret_cast<const std::uint8_t*>(k.data()), k.size()});
                if (m) l.blend_mode = *m;
            }
        } else {
            l.visible = !g.hidden;
            l.opacity = static_cast<float>(g.opacity) / 255.0f;
            l.blend_mode = blend_mode_from_psd_name(psd_blend_mode_name(g.blend_mode));
        }
        return l;
    };

    // One layer at a time, its ZIP channels inflated straight onto its pixels
    // and its other rows placed on all threads; its stored samples are let go
    // as soon as it is done, so the file's bytes give way to the pixels made
    // from them.
    for (const PsdLayer& layer : s.layers)
        if (auto why = missing_pixels(layer)) return std::unexpected(PsdError{PsdError::Kind::LayerParse, *why}.message());
    std::vector<PixelBytes> decoded(s.layers.size());
    for (std::size_t i = 0; i < s.layers.size(); ++i) {
        // A watched open shows the layers decoded so far and stops on request.
        if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
        PsdLayer& layer = s.layers[i];
        const auto stored = channel_span(layer);
        // A layer whose rectangle is empty or inverted holds no pixel: it
        // comes without a buffer instead of a canvas of zeros.
        if (layer.has_area) {
            auto rgba = decode_layer_rgba(layer);
            if (!rgba) return std::unexpected(PsdError{PsdError::Kind::LayerParse, std::move(rgba.error())}.message());
            decoded[i] = std::move(*rgba);
            if (s.color_mode == 2) paint_indices(decoded[i], s);
        }
        layer.channel_data.clear();
        if (!stored.empty()) done_with(stored);
        progress::report(i + 1, s.layers.size());
    }

    auto build_layer = [&](const PsdLayer& p, std::size_t i) {
        Layer l;
        l.name = p.name;
        l.pixels = std::move(decoded[i]);
        l.width = W;
        l.height = H;
        l.opacity = static_cast<float>(p.opacity) / 255.0f;
        l.visible = !p.hidden;
        l.clipping_mask = !p.clipping_base;
        l.blend_mode = blend_mode_from_psd_name(psd_blend_mode_name(p.blend_mode));
        l.id = rng.next_u64();
        l.parent_id = parent_of(p.parent_group_id);
        if (p.mesk_block) apply_mesk_block(*p.mesk_block, W, H, l);
        if (!plain.empty()) {
            const SequentialLayer& rec = *plain[i < plain.size() ? plain.size() - 1 - i : 0];
            if (rec.name != p.name) {
                log::warn(kLogTarget,
                          "PSD import layer name mismatch at index {}: psd.layers name='{}' vs parsed name='{}'", i,
                          p.name, rec.name);
            }
            l.adjustment = rec.adjustment;
            l.adjustment_raw = rec.adjustment_raw;
            l.mask = rec.mask;
            l.mask_bounds = rec.mask_bounds;
            l.mask_default_color = rec.mask_default_color;
            fit_mask_to_canvas(l, W, H);
            apply_vector_mask(rec, W, H, l);
            l.curve_points = rec.curve_points;
            l.fill_opacity = rec.fill_opacity;
            l.locked = rec.locked;
            l.effects.reserve(rec.effects.size());
            for (const auto& e : rec.effects) l.effects.push_back(e.to_layer_effect());
            if (rec.is_text) {
                l.layer_type = LayerType::Text;
                if (rec.text) l.data = *rec.text;
                if (auto* t = l.data.text(); t && limits.text_metrics) {
                    // From the baseline back up the text's own (turned)
                    // vertical to its top, or from a vertical text's first
                    // column's centre line rightwards to its edge, in
                    // doubles, so the anchor our writer moved comes back
                    // exactly.
                    const auto& m = rec.text_transform;
                    const protocol::TextMetrics metrics = limits.text_metrics(t->font, t->size);
                    const bool vertical = t->orientation == protocol::TextOrientation::Vertical;
                    const double d = static_cast<double>(vertical ? 0.5f * metrics.line_height : metrics.ascent);
                    const double norm = std::hypot(m[0], m[1]);
                    const double c = norm > 0.0 ? m[0] / norm : 1.0, s = norm > 0.0 ? m[1] / norm : 0.0;
                    const double x = vertical ? m[4] + c * d : m[4] + s * d;
                    const double y = vertical ? m[5] + s * d : m[5] - c * d;
                    if (d != 0.0 && std::isfinite(x) && std::isfinite(y)) {
                        t->x = static_cast<float>(x);
                        t->y = static_cast<float>(y);
                    }
                }
            }
        }
        l.psd_image_resources = seq.image_resources;
        return l;
    };

    // Groups that start at a layer come just before it, outer ones first: group
    // ids count folders in top-down opening order, so ascending ids give that
    // order (empty groups included). Groups that start after the last layer
    // come last.
    std::map<std::uint64_t, std::vector<std::uint32_t>> starting;
    for (const auto& [gid, g] : s.groups) starting[std::min<std::uint64_t>(g.first_layer, s.layers.size())].push_back(gid);
    std::vector<Layer> work;
    work.reserve(static_cast<std::size_t>(count));
    auto emit_groups = [&](std::uint64_t i) {
        auto it = starting.find(i);
        if (it == starting.end()) return;
        for (std::uint32_t gid : it->second) work.push_back(build_group(s.groups.at(gid)));
    };
    for (std::size_t i = 0; i < s.layers.size(); ++i) {
        emit_groups(i);
        work.push_back(build_layer(s.layers[i], i));
    }
    emit_groups(s.layers.size());
    std::reverse(work.begin(), work.end());
    PsdImport out{std::move(work), seq.color_mode, document_patterns(data), file_resolution(data), {}};
    if (s.palette.size() >= 768)
        for (std::size_t k = 0; k < 256; ++k)
            out.palette.push_back({s.palette[k], s.palette[256 + k], s.palette[512 + k]});
    return out;
}

std::expected<PsdImport, std::string> import_guarded(std::span<const std::uint8_t> data, const ImportLimits& limits,
                                                     const DoneWith& done_with) {
    try {
        return import_bytes(data, limits, done_with);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to import the PSD file"));
    } catch (const std::length_error&) {
        return std::unexpected(std::string("Not enough memory to import the PSD file"));
    }
}

}  // namespace

std::expected<PsdImport, std::string> import_psd(std::span<const std::uint8_t> data, const ImportLimits& limits) {
    return import_guarded(data, limits, [](std::span<const std::uint8_t>) {});
}

std::expected<PsdImport, std::string> import_psd_file(const std::filesystem::path& path, const ImportLimits& limits) {
    files::FileBytes bytes;
    try {
        auto r = files::read_file_bytes(path, limits.max_file_bytes);
        if (!r) return std::unexpected(r.error());
        bytes = std::move(*r);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to import the PSD file"));
    }
    return import_guarded(bytes.bytes(), limits, [&](std::span<const std::uint8_t> part) { bytes.release(part); });
}

}  // namespace mesk::psd
