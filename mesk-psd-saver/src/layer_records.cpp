#include "mesk/psd_saver/layer_records.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "mesk/fx/descriptor_writer.hpp"
#include "mesk/fx/effects_descriptor.hpp"
#include "mesk/psd/blend_keys.hpp"
#include "mesk/psd_saver/adjustments.hpp"
#include "mesk/psd_saver/pack_bits.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::psd_saver {

using fx::build_lfx2_content;
using fx::build_shmd_content;
using fx::exportable_effects;
using fx::to_utf16;
using fx::write_descriptor_header;
using fx::write_enum_value;
using fx::write_id;
using fx::write_unicode_string;

using protocol::Layer;
using protocol::LayerType;

namespace {

struct Channel {
    std::int16_t id = 0;
    RlePlane data;  // row counts and packed rows; empty for an empty channel
};

struct Rect {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};

std::string_view key_view(const std::array<std::uint8_t, 4>& k) {
    return {reinterpret_cast<const char*>(k.data()), 4};
}

bool has_adjustment(const Layer& l) { return l.adjustment.has_value() || l.adjustment_raw.has_value(); }

// Where the layer's buffer sits on the canvas: text layers at their render
// offsets, as the compositor draws them; every other layer at (0, 0).
struct Origin {
    std::int64_t x = 0, y = 0;
};
Origin origin_of(const Layer& l) {
    if (const auto* t = l.data.text())
        return {saturating_cast<std::int32_t>(t->offset_x), saturating_cast<std::int32_t>(t->offset_y)};
    return {};
}

// The canvas rectangle of the layer's opaque pixels (canvas coordinates).
Rect bounding_box(const Layer& l, std::uint32_t canvas_width, std::uint32_t canvas_height) {
    const Origin o = origin_of(l);
    const std::int64_t x0 = std::max<std::int64_t>(0, o.x), y0 = std::max<std::int64_t>(0, o.y);
    const std::int64_t x1 = std::min<std::int64_t>(canvas_width, o.x + l.width);
    const std::int64_t y1 = std::min<std::int64_t>(canvas_height, o.y + l.height);
    std::int64_t top = y1, left = x1, bottom = 0, right = 0;
    bool any = false;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint64_t row = static_cast<std::uint64_t>(y - o.y) * l.width;
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::uint64_t at = (static_cast<std::uint64_t>(x - o.x) + row) * 4 + 3;
            if (at >= l.pixels.size() || l.pixels[at] == 0) continue;
            any = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    if (!any) return {0, 0, 1, 1};
    return {static_cast<std::int32_t>(top), static_cast<std::int32_t>(left), static_cast<std::int32_t>(bottom),
            static_cast<std::int32_t>(right)};
}

// Channel c of the layer over the rectangle, packed row by row straight from
// its pixels (transparent outside the layer or past the end of its buffer).
RlePlane encode_pixel_channel(const Layer& l, const Rect& r, std::uint32_t c) {
    const Origin o = origin_of(l);
    const auto cols = static_cast<std::uint32_t>(r.right - r.left);
    const auto rows = static_cast<std::uint32_t>(r.bottom - r.top);
    const std::uint64_t whole_pixels = l.pixels.size() / 4;
    return encode_rle_rows(cols, rows, [&](std::uint32_t row, std::uint8_t* out) {
        std::fill_n(out, cols, std::uint8_t{0});
        const std::int64_t by = r.top + static_cast<std::int64_t>(row) - o.y;
        if (by < 0 || by >= l.height) return;
        // The part of the row the buffer holds, worked out once per row.
        const std::uint64_t row_start = static_cast<std::uint64_t>(by) * l.width;
        if (row_start >= whole_pixels) return;
        const std::int64_t held = static_cast<std::int64_t>(std::min<std::uint64_t>(l.width, whole_pixels - row_start));
        const std::int64_t bx0 = std::max<std::int64_t>(r.left - o.x, 0);
        const std::int64_t bx1 = std::min<std::int64_t>(r.right - o.x, held);
        if (bx0 >= bx1) return;
        const std::uint8_t* src = l.pixels.data() + (row_start + static_cast<std::uint64_t>(bx0)) * 4 + c;
        std::uint8_t* dst = out + (bx0 + o.x - r.left);
        for (std::int64_t i = 0, n = bx1 - bx0; i < n; ++i) dst[i] = src[i * 4];
    });
}

// The user-mask channel; empty without a usable rectangle. A mask whose byte
// count disagrees with its rectangle is cut or filled with the default colour,
// so the channel always matches the rectangle the record declares.
std::expected<Channel, std::string> mask_channel(const Layer& l, std::string_view name) {
    Channel ch{-2, {}};
    if (!l.mask || !l.mask_bounds) return ch;
    const auto& b = *l.mask_bounds;
    const std::int64_t w = static_cast<std::int64_t>(b.right) - b.left;
    const std::int64_t h = static_cast<std::int64_t>(b.bottom) - b.top;
    if (w <= 0 || h <= 0) return ch;
    if (w > kMaxPsdDimension || h > kMaxPsdDimension)
        return std::unexpected(fmt::format(
            "Cannot export PSD layer '{}': its mask is {}x{} pixels, larger than the format's {} pixel limit", name,
            w, h, kMaxPsdDimension));
    // Rows past the end of a short mask take the default colour.
    const auto cols = static_cast<std::size_t>(w);
    const auto& mask = *l.mask;
    ch.data = encode_rle_rows(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                              [&](std::uint32_t y, std::uint8_t* row) {
                                  const std::size_t at = static_cast<std::size_t>(y) * cols;
                                  const std::size_t have = at < mask.size() ? std::min(cols, mask.size() - at) : 0;
                                  std::copy_n(mask.begin() + static_cast<std::ptrdiff_t>(at), have, row);
                                  std::fill(row + have, row + cols, l.mask_default_color);
                              });
    return ch;
}

std::uint8_t fill_opacity_byte(float fill) {
    if (std::isnan(fill)) return 255;
    return static_cast<std::uint8_t>(std::lround(std::clamp(fill, 0.0f, 1.0f) * 255.0f));
}

// Rounded, as the fill opacity and the KRA writer do: truncating would write
// 70 % as 178 (69.8 %) and shift every opacity down a step.
std::uint8_t opacity_byte(float opacity) {
    if (std::isnan(opacity)) return 0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
}

// The name field's bytes: at most 255, cut at a character boundary.
std::string_view pascal_name(std::string_view name) {
    if (name.size() <= 255) return name;
    std::size_t n = 255;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

// The mask record in its 20-byte form (rectangle, default colour, flags and
// two bytes of padding): some readers refuse a file whose mask records carry
// the optional parameters.
void write_mask_data(Bytes& out, const Layer& l) {
    const auto rest = [&](std::uint8_t default_color) {
        put_u8(out, default_color);
        put_u8(out, 0);
        put_u16(out, 0);
    };
    if (l.mask_bounds) {
        put_u32(out, 20);
        put_i32(out, l.mask_bounds->top);
        put_i32(out, l.mask_bounds->left);
        put_i32(out, l.mask_bounds->bottom);
        put_i32(out, l.mask_bounds->right);
        rest(l.mask_default_color);
    } else if (has_adjustment(l)) {
        put_u32(out, 20);
        out.insert(out.end(), 16, 0);
        rest(0xFF);
    } else {
        put_u32(out, 0);
    }
}

std::expected<std::optional<AdjustmentPayload>, std::string> adjustment_block(const Layer& l) {
    if (l.adjustment_raw && !l.adjustment) return AdjustmentPayload{l.adjustment_raw->key, l.adjustment_raw->bytes};
    if (!l.adjustment) return std::optional<AdjustmentPayload>{};
    static constexpr std::array<std::array<std::uint8_t, 4>, 4> kKeys{
        {{'c', 'u', 'r', 'v'}, {'g', 'r', 'd', 'm'}, {'h', 'u', 'e', '2'}, {'b', 'r', 'i', 't'}}};
    if (l.adjustment_raw && l.adjustment_raw->key == kKeys[l.adjustment->index()])
        return AdjustmentPayload{l.adjustment_raw->key, l.adjustment_raw->bytes};
    auto payload = write_adjustment_payload(*l.adjustment, l.curve_points);
    if (!payload) return std::unexpected(std::move(payload.error()));
    return std::move(*payload);
}

// A string of the type tool's engine data: parentheses around UTF-16
// (big-endian, after its byte order mark), with the bytes that would end or
// escape it escaped.
void engine_string(Bytes& out, std::u16string_view units) {
    put_chars(out, "(\xFE\xFF");
    for (const char16_t u : units)
        for (const auto b : {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)}) {
            if (b == '(' || b == ')' || b == '\\') put_u8(out, '\\');
            put_u8(out, b);
        }
    put_u8(out, ')');
}

// The paragraph justification PSD readers align a text by: 0 left, 1 right,
// 2 centre, 3 justified with its last line at the left. The transform's
// origin is then the anchor the text is aligned on, as ours is.
int justification(protocol::TextAlignment alignment) {
    switch (alignment) {
        case protocol::TextAlignment::Right: return 1;
        case protocol::TextAlignment::Center: return 2;
        case protocol::TextAlignment::Justify: return 3;
        default: return 0;
    }
}

// A text as the type tool keeps it: every line ends in a carriage return,
// which is how PSD writers break lines (a line feed, alone or after a return,
// becomes one).
std::string type_tool_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

// The engine data of a text: the text and one run of it in the layer's font,
// size and colour (alpha first), one paragraph for each line with its
// justification, and the writing direction, the form in which readers find a
// text's styles and its orientation.
Bytes engine_data(const protocol::layer_data::Text& t) {
    const std::u16string text = to_utf16(type_tool_text(t.text)) + u"\r";
    const auto unit = [](std::uint8_t v) { return fmt::format("{:.5f}", v / 255.0); };
    Bytes out;
    put_chars(out, "\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text ");
    engine_string(out, text);
    put_chars(out, fmt::format("\n\t\t>>\n\t\t/StyleRun\n\t\t<<\n\t\t\t/RunArray [\n\t\t\t<<\n\t\t\t\t/StyleSheet\n"
                               "\t\t\t\t<<\n\t\t\t\t\t/StyleSheetData\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Font 0\n"
                               "\t\t\t\t\t\t/FontSize {:.5f}\n\t\t\t\t\t\t/FillColor\n\t\t\t\t\t\t<<\n"
                               "\t\t\t\t\t\t\t/Type 1\n\t\t\t\t\t\t\t/Values [ {} {} {} {} ]\n"
                               "\t\t\t\t\t\t>>\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n\t\t\t]\n"
                               "\t\t\t/RunLengthArray [ {} ]\n\t\t>>\n"
                               "\t\t/ParagraphRun\n\t\t<<\n\t\t\t/RunArray [",
                               std::isfinite(t.size) && t.size > 0.0f ? static_cast<double>(t.size) : 12.0,
                               unit(t.color[3]), unit(t.color[0]), unit(t.color[1]), unit(t.color[2]), text.size()));
    // Each line is a paragraph of its own, its return included.
    std::string lengths;
    for (std::size_t start = 0, i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') continue;
        put_chars(out, fmt::format("\n\t\t\t<<\n\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n\t\t\t\t\t/DefaultStyleSheet 0\n"
                                   "\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Justification {}\n"
                                   "\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>",
                                   justification(t.alignment)));
        lengths += fmt::format(" {}", i + 1 - start);
        start = i + 1;
    }
    // Vertical text runs down the page in columns laid from right to left.
    const int direction = t.orientation == protocol::TextOrientation::Vertical ? 2 : 0;
    const int procession = direction == 2 ? 1 : 0;
    put_chars(out, fmt::format("\n\t\t\t]\n\t\t\t/RunLengthArray [{} ]\n\t\t>>\n"
                               "\t\t/Rendered\n\t\t<<\n\t\t\t/Version 1\n\t\t\t/Shapes\n\t\t\t<<\n"
                               "\t\t\t\t/WritingDirection {}\n\t\t\t\t/Children [\n\t\t\t\t<<\n"
                               "\t\t\t\t\t/ShapeType 0\n\t\t\t\t\t/Procession {}\n"
                               "\t\t\t\t\t/Lines\n\t\t\t\t\t<<\n\t\t\t\t\t\t/WritingDirection {}\n"
                               "\t\t\t\t\t\t/Children [ ]\n\t\t\t\t\t>>\n"
                               "\t\t\t\t\t/Cookie\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Photoshop\n\t\t\t\t\t\t<<\n"
                               "\t\t\t\t\t\t\t/ShapeType 0\n\t\t\t\t\t\t\t/PointBase [ 0.0 0.0 ]\n"
                               "\t\t\t\t\t\t\t/Base\n\t\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t\t/ShapeType 0\n"
                               "\t\t\t\t\t\t\t\t/TransformPoint0 [ 1.0 0.0 ]\n"
                               "\t\t\t\t\t\t\t\t/TransformPoint1 [ 0.0 1.0 ]\n"
                               "\t\t\t\t\t\t\t\t/TransformPoint2 [ 0.0 0.0 ]\n"
                               "\t\t\t\t\t\t\t>>\n\t\t\t\t\t\t>>\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t\t]\n"
                               "\t\t\t>>\n\t\t>>\n\t>>\n\t/ResourceDict\n\t<<\n"
                               "\t\t/FontSet [\n\t\t<<\n\t\t\t/Name ",
                               lengths, direction, procession, direction));
    engine_string(out, to_utf16(t.font.empty() ? std::string("Arial") : t.font));
    put_chars(out, "\n\t\t\t/Script 0\n\t\t\t/FontType 1\n\t\t\t/Synthetic 0\n\t\t>>\n\t\t]\n\t>>\n>>");
    return out;
}

// The type tool block: transform, then the text in a "TxLr" descriptor with
// its engine data (font, size, colour, alignment and orientation), and an
// empty warp, the structure other readers expect. The transform places the
// text as PSD writers do: a horizontal text by its first baseline, the
// text's top moved down its own (turned) vertical by the font's ascent; a
// vertical text by the centre line of its first column, half a line from the
// column's edge at the anchor. In doubles, so that a reader taking the same
// distance back gets the anchor back exactly.
Bytes text_block(const protocol::layer_data::Text& t, const protocol::TextMetrics& metrics) {
    Bytes out;
    out.reserve(256 + t.text.size() * 2);
    put_u16(out, 1);
    const double a = static_cast<double>(t.angle) * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const bool vertical = t.orientation == protocol::TextOrientation::Vertical;
    const float along = vertical ? 0.5f * metrics.line_height : metrics.ascent;
    const double d = std::isfinite(along) && std::isfinite(a) ? static_cast<double>(along) : 0.0;
    // Lines step down the text's own vertical; vertical text's columns step
    // leftwards, against its own horizontal.
    const double dx = vertical ? -c * d : -s * d, dy = vertical ? -s * d : c * d;
    const double tx = d != 0.0 ? static_cast<double>(t.x) + dx : static_cast<double>(t.x);
    const double ty = d != 0.0 ? static_cast<double>(t.y) + dy : static_cast<double>(t.y);
    for (double v : {c, s, -s, c, tx, ty}) put_f64(out, v);
    const auto enum_item = [&](std::string_view key, std::string_view type, std::string_view value) {
        write_id(out, key);
        write_enum_value(out, type, value);
    };
    put_u16(out, 50);
    put_u32(out, 16);
    write_descriptor_header(out, "TxLr", 5);
    write_id(out, "Txt ");
    put_chars(out, "TEXT");
    write_unicode_string(out, type_tool_text(t.text));
    enum_item("textGridding", "textGridding", "None");
    enum_item("Ornt", "Ornt", t.orientation == protocol::TextOrientation::Vertical ? "Vrtc" : "Hrzn");
    enum_item("AntA", "Annt", "AnCr");
    const Bytes engine = engine_data(t);
    write_id(out, "EngineData");
    put_chars(out, "tdta");
    put_u32(out, static_cast<std::uint32_t>(engine.size()));
    put_bytes(out, engine);
    put_u16(out, 1);
    put_u32(out, 16);
    write_descriptor_header(out, "warp", 5);
    enum_item("warpStyle", "warpStyle", "warpNone");
    for (std::string_view key : {"warpValue", "warpPerspective", "warpPerspectiveOther"}) {
        write_id(out, key);
        put_chars(out, "doub");
        put_f64(out, 0.0);
    }
    enum_item("warpRotate", "Ornt", "Hrzn");
    for (int i = 0; i < 4; ++i) put_i32(out, 0);
    return out;
}

std::expected<Bytes, std::string> painting_block(const Layer& src) {
    const std::uint64_t p = src.pixels.size();
    const std::uint64_t h = src.heightmap ? src.heightmap->size() : 0;
    const std::uint64_t w = src.wetness_map ? src.wetness_map->size() : 0;
    // The block's length field is 32 bits wide.
    if (50 + p + h + w > std::numeric_limits<std::uint32_t>::max() - 1)
        return std::unexpected(
            fmt::format("Cannot export PSD layer '{}': its painting data exceeds the format's 4 GiB block limit",
                        src.name));
    Bytes out;
    out.reserve(50 + p + h + w);
    put_chars(out, "MESK");
    put_u16(out, 1);
    put_u32(out, src.width);
    put_u32(out, src.height);
    put_u32(out, static_cast<std::uint32_t>(p));
    put_u32(out, static_cast<std::uint32_t>(h));
    put_u32(out, static_cast<std::uint32_t>(w));
    put_i64(out, src.wetness_updated_unix_ms);
    put_f32(out, src.drying_half_life_secs);
    put_f32(out, src.impasto_depth);
    put_f32(out, src.impasto_angle);
    put_f32(out, src.impasto_altitude);
    put_bytes(out, src.pixels);
    if (src.heightmap) put_bytes(out, *src.heightmap);
    if (src.wetness_map) put_bytes(out, *src.wetness_map);
    return out;
}


}  // namespace

void write_tagged_block(Bytes& out, std::string_view key, std::span<const std::uint8_t> data) {
    put_chars(out, "8BIM");
    put_chars(out, key);
    const bool odd = data.size() % 2 != 0;
    put_u32(out, static_cast<std::uint32_t>(data.size() + (odd ? 1 : 0)));
    put_bytes(out, data);
    if (odd) put_u8(out, 0);
}

std::expected<LayerInfo, std::string> write_layer_info(std::span<const ExportRecord> records,
                                                       std::span<const Layer> document_layers,
                                                       std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                       std::span<const protocol::TextMetrics> text_metrics) {
    LayerInfo info;
    Bytes& out = info.records;
    put_u16(out, static_cast<std::uint16_t>(records.size()));
    // A record's source is the first document layer with its id.
    std::unordered_map<std::uint64_t, const Layer*> sources;
    std::unordered_map<std::uint64_t, protocol::TextMetrics> metrics;
    sources.reserve(document_layers.size());
    for (std::size_t i = 0; i < document_layers.size(); ++i) {
        const Layer& l = document_layers[i];
        sources.emplace(l.id, &l);
        if (i < text_metrics.size()) metrics.emplace(l.id, text_metrics[i]);
    }

    // The pixel work of every record first, side by side: the opaque bounds
    // of pixel records, then every channel plane packed. Errors wait for
    // their record's turn below, so the first one in record order is the one
    // reported.
    const auto pixel_record = [&](const ExportRecord& r) {
        const Layer& l = *r.layer;
        return !(l.layer_type == LayerType::Group || r.divider || has_adjustment(l));
    };
    std::vector<Rect> rects(records.size());
    parallel::parallel_for_each(0, records.size(), [&](std::size_t i) {
        if (pixel_record(records[i])) rects[i] = bounding_box(*records[i].layer, canvas_width, canvas_height);
    });
    struct Job {
        std::size_t record;
        std::int16_t id;
        std::uint32_t channel;  // RGBA byte, or 4 for the user mask
    };
    std::vector<Job> jobs;
    std::vector<std::size_t> first_job(records.size() + 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        first_job[i] = jobs.size();
        const ExportRecord& r = records[i];
        const Layer& l = *r.layer;
        if (!pixel_record(r)) {
            for (std::int16_t id : {-1, 0, 1, 2}) jobs.push_back({i, id, 5});  // empty
            // A group's mask limits the whole group: its record carries it.
            if (!r.divider && (l.layer_type != LayerType::Group || l.mask)) jobs.push_back({i, -2, 4});
        } else {
            for (auto [id, c] : {std::pair<std::int16_t, std::uint32_t>{-1, 3}, {0, 0}, {1, 1}, {2, 2}})
                jobs.push_back({i, id, c});
            if (l.mask) jobs.push_back({i, -2, 4});
        }
    }
    first_job[records.size()] = jobs.size();
    std::vector<std::expected<Channel, std::string>> channels(jobs.size());
    // The planes report as they are packed, and a save stopped on request
    // packs no more of them.
    const progress::Handle watch = progress::here();
    std::atomic<std::size_t> packed{0};
    parallel::parallel_for_each(0, jobs.size(), [&](std::size_t j) {
        const Job& job = jobs[j];
        const Layer& l = *records[job.record].layer;
        if (watch.stop_requested()) {
            channels[j] = std::unexpected(std::string(progress::kStoppedText));
            return;
        }
        try {
            if (job.channel == 5) {
                channels[j] = Channel{job.id, {}};
            } else if (job.channel == 4) {
                channels[j] = mask_channel(l, records[job.record].name);
            } else {
                const Rect& rect = rects[job.record];
                channels[j] = Channel{job.id, encode_pixel_channel(l, rect, job.channel)};
            }
        } catch (const std::bad_alloc&) {
            channels[j] = std::unexpected(std::string("Not enough memory to export the PSD file"));
        }
        watch.report(++packed, jobs.size());
    });

    for (std::size_t index = 0; index < records.size(); ++index) {
        const ExportRecord& record = records[index];
        const Layer& l = *record.layer;
        const bool divider = record.divider;
        const auto found = sources.find(l.id);
        const Layer& src = found != sources.end() ? *found->second : l;
        const bool group = l.layer_type == LayerType::Group;
        const bool adjustment = has_adjustment(l);

        const Rect rect = pixel_record(record) ? rects[index] : Rect{};
        std::vector<Channel> record_channels;
        for (std::size_t j = first_job[index]; j < first_job[index + 1]; ++j) {
            if (!channels[j]) return std::unexpected(std::move(channels[j].error()));
            record_channels.push_back(std::move(*channels[j]));
        }

        std::uint8_t flags = 0x08;
        if (!l.visible) flags |= 0x02;
        if (group) {
            flags |= 0x10;
        } else if (adjustment) {
            flags |= 0x10;
            if (l.mask_bounds && std::all_of(l.pixels.begin(), l.pixels.end(), [](std::uint8_t b) { return b == 0; }))
                flags |= 0x20;
        }

        Bytes extra;
        write_mask_data(extra, l);
        put_u32(extra, 40);
        for (int i = 0; i < 10; ++i) {
            put_u16(extra, 0x0000);
            put_u16(extra, 0xFFFF);
        }
        const auto name = pascal_name(record.name);
        put_u8(extra, static_cast<std::uint8_t>(name.size()));
        put_chars(extra, name);
        extra.insert(extra.end(), 3 - name.size() % 4, 0);

        auto adj = adjustment_block(l);
        if (!adj) return std::unexpected(std::move(adj.error()));
        if (*adj) write_tagged_block(extra, key_view((*adj)->key), (*adj)->bytes);
        if (*adj && key_view((*adj)->key) == "brit" && l.adjustment)
            if (const auto* bc = std::get_if<protocol::adjustment::BrightnessContrast>(
                    static_cast<const protocol::Adjustment::variant*>(&*l.adjustment)))
                write_tagged_block(extra, "CgEd", brightness_contrast_settings(*bc));
        if (l.layer_type == LayerType::Text)
            if (const auto* t = l.data.text()) {
                const auto m = metrics.find(l.id);
                write_tagged_block(extra, "TySh",
                                   text_block(*t, m != metrics.end() ? m->second : protocol::TextMetrics{}));
            }
        if (src.heightmap || src.wetness_map) {
            auto block = painting_block(src);
            if (!block) return std::unexpected(std::move(block.error()));
            write_tagged_block(extra, "MESK", *block);
        }
        const bool effects = !exportable_effects(l).empty();
        if (effects) write_tagged_block(extra, "lfx2", build_lfx2_content(l));
        // The fill opacity is written whenever it shows: with effects, or
        // below 1 (the compositor applies it to the layer's own pixels).
        if (effects || l.fill_opacity < 1.0f) {
            const std::uint8_t iopa[4] = {fill_opacity_byte(l.fill_opacity), 0, 0, 0};
            write_tagged_block(extra, "iOpa", iopa);
        }
        if (effects) write_tagged_block(extra, "brst", {});
        {
            const auto units = to_utf16(record.name);
            Bytes luni;
            put_u32(luni, static_cast<std::uint32_t>(units.size()));
            for (char16_t u : units) put_u16(luni, u);
            write_tagged_block(extra, "luni", luni);
        }
        {
            Bytes lyid;
            put_u32(lyid, static_cast<std::uint32_t>(index + 1));
            write_tagged_block(extra, "lyid", lyid);
        }
        if (divider) {
            Bytes lsct;
            put_u32(lsct, 3);
            write_tagged_block(extra, "lsct", lsct);
        } else if (group) {
            Bytes lsct;
            put_u32(lsct, l.collapsed ? 2 : 1);
            put_chars(lsct, "8BIM");
            put_chars(lsct, key_view(psd::psd_blend_key(l.blend_mode)));
            write_tagged_block(extra, "lsct", lsct);
        }
        const Bytes zero4(4, 0), zero8(8, 0), zero16(16, 0);
        write_tagged_block(extra, "clbl", zero4);
        write_tagged_block(extra, "infx", zero4);
        write_tagged_block(extra, "knko", zero4);
        // A locked layer is locked whole ("lock all").
        const std::uint8_t lspf[4] = {static_cast<std::uint8_t>(l.locked ? 0x80 : 0), 0, 0, 0};
        write_tagged_block(extra, "lspf", lspf);
        write_tagged_block(extra, "lclr", zero8);
        write_tagged_block(extra, "shmd", build_shmd_content(l));
        write_tagged_block(extra, "fxrp", zero16);
        // The layer's version: readers take anything under 70 for a damaged
        // record and warn about every layer.
        const std::uint8_t lyvr[4] = {0, 0, 0, 70};
        write_tagged_block(extra, "lyvr", lyvr);

        put_i32(out, rect.top);
        put_i32(out, rect.left);
        put_i32(out, rect.bottom);
        put_i32(out, rect.right);
        put_u16(out, static_cast<std::uint16_t>(record_channels.size()));
        for (const auto& ch : record_channels) {
            put_i16(out, ch.id);
            put_u32(out, static_cast<std::uint32_t>(ch.data.size() + 2));
        }
        put_chars(out, "8BIM");
        put_chars(out, group || l.is_section_divider ? std::string_view("norm") : key_view(psd::psd_blend_key(l.blend_mode)));
        put_u8(out, opacity_byte(l.opacity));
        // Clipped layers stay clipped in the file, as they are in the composite.
        put_u8(out, l.clipping_mask && !divider ? 1 : 0);
        put_u8(out, flags);
        put_u8(out, 0);
        put_u32(out, static_cast<std::uint32_t>(extra.size()));
        put_bytes(out, extra);
        for (auto& ch : record_channels) info.channels.push_back(std::move(ch.data));
    }
    info.pad = (out.size() + info.channel_bytes()) % 2 != 0;
    return info;
}

std::uint64_t LayerInfo::channel_bytes() const {
    std::uint64_t n = 0;
    for (const auto& c : channels) n += 2 + c.size();
    return n;
}

std::uint64_t LayerInfo::size() const { return records.size() + channel_bytes() + (pad ? 1 : 0); }

void LayerInfo::append_to(Bytes& out) const {
    put_bytes(out, records);
    for (const auto& c : channels) {
        put_u16(out, 1);
        c.append_to(out);
    }
    if (pad) put_u8(out, 0);
}

std::expected<Bytes, std::string> write_layer_records(std::span<const Layer> records,
                                                      std::span<const Layer> document_layers,
                                                      std::uint32_t canvas_width, std::uint32_t canvas_height) {
    std::vector<ExportRecord> views;
    views.reserve(records.size());
    for (const Layer& l : records) views.push_back({&l, l.is_section_divider, l.name});
    auto info = write_layer_info(views, document_layers, canvas_width, canvas_height);
    if (!info) return std::unexpected(std::move(info.error()));
    Bytes out;
    out.reserve(static_cast<std::size_t>(info->size()));
    info->append_to(out);
    return out;
}

}  // namespace mesk::psd_saver
