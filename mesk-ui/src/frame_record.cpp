/*
 * Turns drawing calls into a list of window areas with digests and compares two such lists to find
 * what to draw again. Each drawing method digests its arguments in the renderer's own coordinates
 * and estimates a generous extent; note() then applies the top of levels_, drops what falls
 * outside the clip and mixes the placement into the digest. Pushes copy the top level and pops
 * drop it, so they must pair up like brackets. changed_areas() matches items by digest, asks
 * primitives about their picture as well, and gives up when surviving items have changed order.
 */
#include "frame_record.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace mesk::ui {

namespace {

// What an item is: items of different kinds never match.
enum class Kind : std::uint8_t { Quad = 1, Text, Image, Svg, Fill, Stroke, Primitive };

// A running 64-bit digest of the values an item is drawn with.
class Digest {
public:
    // The kind goes in first, so filling and stroking the same path start from different values.
    explicit Digest(Kind kind) { add(static_cast<std::uint64_t>(kind)); }
    // Carries on from an item's own digest.
    explicit Digest(std::uint64_t digest) : value_(digest) {}
    // The running value takes part in each step, so order counts: adding 1 then 2 gives another
    // digest than 2 then 1.
    Digest& add(std::uint64_t v) {
        // splitmix64's finaliser over the running value.
        std::uint64_t z = value_ ^ (v + 0x9e3779b97f4a7c15ull + (value_ << 6) + (value_ >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        value_ = z ^ (z >> 31);
        return *this;
    }
    // Works on the bits, not the number: 0.0 and -0.0 digest differently although they compare
    // equal, which costs at most a needless redraw.
    Digest& add(float v) { return add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    Digest& add(Color c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
    Digest& add(const Rect& r) { return add(r.x).add(r.y).add(r.width).add(r.height); }
    Digest& add(Point p) { return add(p.x).add(p.y); }
    // The length goes in first, so "ab" then "c" differs from "a" then "bc". Ten bytes add the
    // length 10, one word of eight bytes and a last word of two.
    Digest& add(std::string_view s) {
        add(static_cast<std::uint64_t>(s.size()));
        std::uint64_t word = 0;
        int n = 0;
        for (unsigned char c : s) {
            word = (word << 8) | c;
            if (++n == 8) {
                add(word);
                word = 0;
                n = 0;
            }
        }
        return n ? add(word) : *this;
    }
    Digest& add(const Font& f) {
        return add(static_cast<std::uint64_t>(f.family))
            .add(std::string_view(f.name))
            .add(static_cast<std::uint64_t>(f.weight))
            .add(static_cast<std::uint64_t>(f.stretch))
            .add(static_cast<std::uint64_t>(f.style));
    }
    Digest& add(const Path& path) {
        add(static_cast<std::uint64_t>(path.commands().size()));
        for (const Path::Command& c : path.commands()) {
            // The index tells a move from a line to the same point, and is all that a Close adds,
            // as it has no points.
            add(static_cast<std::uint64_t>(c.index()));
            std::visit(
                [&](const auto& cmd) {
                    using T = std::decay_t<decltype(cmd)>;
                    if constexpr (std::is_same_v<T, Path::CubicTo>) add(cmd.c1).add(cmd.c2).add(cmd.p);
                    else if constexpr (std::is_same_v<T, Path::QuadTo>) add(cmd.c).add(cmd.p);
                    else if constexpr (!std::is_same_v<T, Path::Close>) add(cmd.p);
                },
                c);
        }
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0;
};

Rect unite(const Rect& a, const Rect& b) {
    const float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// Every point a path names, control points too: the curve stays inside them.
std::optional<Rect> path_extent(const Path& path) {
    // Starts inside out, so the first point sets all four edges. A path without points stays that
    // way and yields nothing at the test below; a single point or a straight line passes with zero
    // width or height.
    float l = std::numeric_limits<float>::max(), t = l, r = std::numeric_limits<float>::lowest(), b = r;
    auto take = [&](Point p) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    };
    for (const Path::Command& c : path.commands())
        std::visit(
            [&](const auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                if constexpr (std::is_same_v<T, Path::CubicTo>) {
                    take(cmd.c1);
                    take(cmd.c2);
                    take(cmd.p);
                } else if constexpr (std::is_same_v<T, Path::QuadTo>) {
                    take(cmd.c);
                    take(cmd.p);
                } else if constexpr (!std::is_same_v<T, Path::Close>) {
                    take(cmd.p);
                }
            },
            c);
    if (r < l || b < t) return std::nullopt;
    return Rect{l, t, r - l, b - t};
}

// Antialiased edges reach into the next pixel.
constexpr float kEdge = 1.0f;

}  // namespace

// The bottom level has no offset and no clip. It is never popped, so levels_.back() is valid in
// every method.
RecordingRenderer::RecordingRenderer(Renderer& measure, Size window) : measure_(measure), window_(window) {
    levels_.push_back(Level{});
}

void RecordingRenderer::note(Rect extent, std::uint64_t digest, std::shared_ptr<Primitive> primitive) {
    const Level& level = levels_.back();
    const Rect whole{0, 0, window_.width, window_.height};
    const Rect clip = level.clip.value_or(whole);
    // A turned item may land anywhere within its clip.
    Rect placed = level.turned ? clip : extent.translated(level.offset);
    // An infinite or NaN extent cannot be intersected sensibly, so the item counts as covering its
    // whole clip.
    if (!std::isfinite(placed.x) || !std::isfinite(placed.y) || !std::isfinite(placed.width) ||
        !std::isfinite(placed.height))
        placed = clip;
    const auto area = placed.intersection(clip);
    if (!area) return;  // nothing of it shows
    // Both rectangles go into the digest: the placement tells that an item has moved, the visible
    // area that its clip now cuts it differently. An unturned quad that shifts by 10 pixels
    // therefore no longer matches itself, and its old and new areas are both redrawn.
    items_.push_back(DrawnItem{*area, Digest(digest).add(placed).add(*area).value(), std::move(primitive)});
}

void RecordingRenderer::fill_quad(const Quad& quad, Color background) {
    Rect extent = quad.bounds.expand(kEdge);
    // The blur is taken to reach twice its radius. A 100 by 40 quad at the origin with a shadow 4
    // down and a radius of 8 covers -17 to 117 across and -13 to 61 down. A fully transparent
    // shadow adds nothing to the extent.
    if (quad.shadow.color.a > 0)
        extent = unite(extent, quad.bounds.translated(quad.shadow.offset).expand(quad.shadow.blur_radius * 2 + kEdge));
    const Border& border = quad.border;
    note(extent, Digest(Kind::Quad)
                     .add(quad.bounds)
                     .add(background)
                     .add(border.color)
                     .add(border.width)
                     .add(border.radius.top_left)
                     .add(border.radius.top_right)
                     .add(border.radius.bottom_right)
                     .add(border.radius.bottom_left)
                     .add(quad.shadow.color)
                     .add(quad.shadow.offset.x)
                     .add(quad.shadow.offset.y)
                     .add(quad.shadow.blur_radius)
                     .value());
}

void RecordingRenderer::fill_text(const TextSpec& text, const Rect& bounds, Color color, const Rect&) {
    if (text.content.empty()) return;
    // A line wider than its box, or more lines than it holds, reach past it
    // on the side the alignment leaves; glyphs reach past their line.
    const Size laid = measure_text(text, bounds.size());
    // The excess is added on both sides, so the alignment need not be looked at: a 130 wide line
    // in a 100 wide box gives 30 on the left and 30 on the right, 160 in all. Text of size 16 then
    // gets another 9 all round for its glyphs.
    const float over_x = std::max(laid.width - bounds.width, 0.0f);
    const float over_y = std::max(laid.height - bounds.height, 0.0f);
    const Rect extent =
        Rect{bounds.x - over_x, bounds.y - over_y, bounds.width + 2 * over_x, bounds.height + 2 * over_y}.expand(
            std::max(text.size, 1.0f) / 2 + kEdge);
    note(extent, Digest(Kind::Text)
                     .add(text.content)
                     .add(text.font)
                     .add(text.size)
                     .add(static_cast<std::uint64_t>(text.line_height.absolute))
                     .add(text.line_height.value)
                     .add(static_cast<std::uint64_t>(text.wrapping))
                     .add(static_cast<std::uint64_t>(text.horizontal))
                     .add(static_cast<std::uint64_t>(text.vertical))
                     .add(bounds)
                     .add(color)
                     .value());
}

// The picture enters the digest by its id; the pixels are not read.
void RecordingRenderer::draw_image(const ImageHandle& image, const Rect& bounds, FilterMethod filter, float opacity) {
    note(bounds.expand(kEdge),
         Digest(Kind::Image).add(image.id()).add(bounds).add(static_cast<std::uint64_t>(filter)).add(opacity).value());
}

void RecordingRenderer::draw_svg(const SvgHandle& svg, std::optional<Color> tint, const Rect& bounds) {
    Digest d(Kind::Svg);
    // Whether there is a tint is added before the tint itself, so an untinted picture is told from
    // a tinted one.
    d.add(svg.id()).add(bounds).add(static_cast<std::uint64_t>(tint.has_value()));
    if (tint) d.add(*tint);
    note(bounds.expand(kEdge), d.value());
}

void RecordingRenderer::fill_path(const Path& path, Color color, FillRule rule) {
    const auto extent = path_extent(path);
    // A path without points leaves no item.
    if (!extent) return;
    note(extent->expand(kEdge), Digest(Kind::Fill).add(path).add(color).add(static_cast<std::uint64_t>(rule)).value());
}

// The number of dashes precedes their lengths, as with strings, so that the list's end is part of
// the digest.
void RecordingRenderer::stroke_path(const Path& path, const Stroke& stroke) {
    const auto extent = path_extent(path);
    if (!extent) return;
    Digest d(Kind::Stroke);
    d.add(path)
        .add(stroke.color)
        .add(stroke.width)
        .add(static_cast<std::uint64_t>(stroke.cap))
        .add(static_cast<std::uint64_t>(stroke.join))
        .add(stroke.dash_offset)
        .add(static_cast<std::uint64_t>(stroke.dash.size()));
    for (float dash : stroke.dash) d.add(dash);
    // Mitred corners reach up to twice the pen's width from the path.
    note(extent->expand(std::max(stroke.width, 0.0f) * 2 + kEdge), d.value());
}

// The digest holds just the bounds, since the picture cannot be digested here. The item shares
// ownership of the primitive, so that changed_areas() can still ask it when the next frame is
// compared.
void RecordingRenderer::draw_primitive(const std::shared_ptr<Primitive>& primitive, const Rect& bounds) {
    if (!primitive) return;
    note(bounds.expand(kEdge), Digest(Kind::Primitive).add(bounds).value(), primitive);
}

void RecordingRenderer::push_clip(const Rect& clip) {
    Level level = levels_.back();
    // Under a rotation the clip turns too: the one in force stands for it.
    if (!level.turned) {
        const Rect placed = clip.translated(level.offset);
        const Rect within = level.clip.value_or(Rect{0, 0, window_.width, window_.height});
        // No overlap must become an empty rectangle, not an empty optional, which would mean the
        // whole window and let everything inside show.
        level.clip = placed.intersection(within).value_or(Rect{placed.x, placed.y, 0, 0});
    }
    // Pushed even when the clip stayed as it was, because the matching pop removes a level in any
    // case.
    levels_.push_back(level);
}

void RecordingRenderer::pop_clip() {
    if (levels_.size() > 1) levels_.pop_back();
}

// Offsets add up: (10, 0) and inside it (0, 5) place an item at (10, 5). The clip is kept in
// window coordinates and so does not move along.
void RecordingRenderer::push_translation(Vector v) {
    Level level = levels_.back();
    level.offset = level.offset + v;
    levels_.push_back(level);
}

void RecordingRenderer::pop_translation() {
    if (levels_.size() > 1) levels_.pop_back();
}

void RecordingRenderer::push_rotation(Point, float) {
    Level level = levels_.back();
    ++level.turned;
    levels_.push_back(level);
}

// All three pops do the same and do not check which kind of push they undo; the caller's nesting
// has to be right.
void RecordingRenderer::pop_rotation() {
    if (levels_.size() > 1) levels_.pop_back();
}

// Widgets may ask for measurements while they draw, so these answers come from the real text
// layout.
Size RecordingRenderer::measure_text(const TextSpec& text, Size bounds) { return measure_.measure_text(text, bounds); }
float RecordingRenderer::caret_x(const TextSpec& text, std::size_t index) { return measure_.caret_x(text, index); }
std::size_t RecordingRenderer::hit_caret(const TextSpec& text, float x) { return measure_.hit_caret(text, x); }

std::optional<std::vector<Rect>> changed_areas(const FrameRecord& before, const FrameRecord& after) {
    if (before.window != after.window || before.background != after.background || before.text != after.text)
        return std::nullopt;
    // The items of the new frame by digest, each list in drawing order.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> waiting;
    // Walking backwards puts the lowest index at the back of each list, where it is cheap to take.
    // Digests A, B, A give A the list 2, 0: the first old A meets item 0, the next one item 2.
    for (std::size_t i = after.items.size(); i-- > 0;) waiting[after.items[i].digest].push_back(i);
    std::vector<bool> kept(after.items.size(), false);
    std::vector<Rect> areas;
    std::size_t last = 0;
    bool any = false;
    for (const DrawnItem& old : before.items) {
        auto found = waiting.find(old.digest);
        // Either nothing looks like this any more, or equal items were more numerous before. What
        // lay beneath must show again, so the old area is redrawn.
        if (found == waiting.end() || found->second.empty()) {
            areas.push_back(old.area);
            continue;
        }
        const std::size_t i = found->second.back();
        const DrawnItem& item = after.items[i];
        // Equal bounds are not enough for a primitive: it must be the same object or say that its
        // picture is the same. If not, the new item stays in the list and unkept, so a later old
        // item may still claim it, and otherwise the last loop adds its area.
        if (item.primitive && item.primitive != old.primitive &&
            !(old.primitive && item.primitive->same_still_picture(*old.primitive))) {
            // In the same place with another picture: drawn again below.
            areas.push_back(old.area);
            continue;
        }
        found->second.pop_back();
        // What stays must stay in the same order, or what overlaps would
        // show in another order.
        if (any && i < last) return std::nullopt;
        last = i;
        any = true;
        kept[i] = true;
    }
    // Whatever no old item claimed is new or changed. The list may hold overlapping areas, and an
    // empty one means that nothing needs drawing, unlike no list at all.
    for (std::size_t i = 0; i < after.items.size(); ++i)
        if (!kept[i]) areas.push_back(after.items[i].area);
    return areas;
}

}  // namespace mesk::ui
