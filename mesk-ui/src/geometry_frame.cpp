/*
 * Builds circle and rectangle outlines from move, line and cubic commands, and replays a recorded
 * list of drawing commands on a renderer. The shape methods append to the path they are called on
 * and finish with close(), so calls can be chained. Geometry::draw moves the renderer to the
 * origin, leaves out fills, strokes and images that miss the visible area, and sends on the rest
 * in their recorded order, so later commands paint over earlier ones.
 */
#include <mesk/ui/geometry_frame.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mesk::ui {

Path& Path::circle(Point c, float r) {
    // Four cubic quarter arcs; k is the usual control-point distance.
    const float k = 0.5522847498f * r;
    // Starts at the rightmost point and passes through (c.x, c.y + r), the left side and (c.x, c.y
    // - r). The last arc ends exactly on the start, so close() adds no visible edge. With r = 10,
    // k is about 5.52.
    move_to({c.x + r, c.y});
    cubic_to({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
    cubic_to({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
    cubic_to({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
    cubic_to({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
    return close();
}

Path& Path::rectangle(Point tl, Size s) {
    move_to(tl);
    line_to({tl.x + s.width, tl.y});
    line_to({tl.x + s.width, tl.y + s.height});
    line_to({tl.x, tl.y + s.height});
    return close();
}

Path& Path::rounded_rectangle(Point tl, Size s, float r) {
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 100 x
    // 20 box asked for r = 50 gets 10, which makes its short ends half circles. The sides must not
    // be negative, because std::clamp needs its lower bound to be no greater than its upper one.
    r = std::clamp(r, 0.0f, std::min(s.width, s.height) / 2);
    if (r <= 0) return rectangle(tl, s);
    const float k = 0.5522847498f * r;
    float x0 = tl.x, y0 = tl.y, x1 = tl.x + s.width, y1 = tl.y + s.height;
    move_to({x0 + r, y0});
    line_to({x1 - r, y0});
    // Each corner's control points lie k from the ends of the arc, along the edges. With r = 10
    // that puts them about 4.48 from the square corner.
    cubic_to({x1 - r + k, y0}, {x1, y0 + r - k}, {x1, y0 + r});
    line_to({x1, y1 - r});
    cubic_to({x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1});
    line_to({x0 + r, y1});
    cubic_to({x0 + r - k, y1}, {x0, y1 - r + k}, {x0, y1 - r});
    line_to({x0, y0 + r});
    cubic_to({x0, y0 + r - k}, {x0 + r - k, y0}, {x0 + r, y0});
    return close();
}

namespace {

// The box of a path's points and control points, which holds the path;
// none for an empty path.
std::optional<Rect> path_box(const Path& path) {
    // The inverted start makes the first point set all four bounds, and leaves x0 > x1 when no
    // command carries a point, which the check at the end turns into none.
    float x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    auto take = [&](Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    for (const auto& c : path.commands()) {
        // Commands that match no branch, such as a close, add no point of their own.
        std::visit(
            [&](const auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                if constexpr (std::is_same_v<T, Path::MoveTo> || std::is_same_v<T, Path::LineTo>) {
                    take(cmd.p);
                } else if constexpr (std::is_same_v<T, Path::QuadTo>) {
                    take(cmd.c);
                    take(cmd.p);
                } else if constexpr (std::is_same_v<T, Path::CubicTo>) {
                    take(cmd.c1);
                    take(cmd.c2);
                    take(cmd.p);
                }
            },
            c);
    }
    // A box of zero width or height still passes, so a straight horizontal or vertical line is
    // kept.
    if (!(x0 <= x1) || !(y0 <= y1)) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Whether `box` grown by `reach` on every side meets `visible`.
bool meets(const Rect& box, float reach, const Rect& visible) {
    // The comparisons are strict, so touching edges do not count: a zero-width box at x = 10 with
    // reach 1 ends at 11 and misses an area that starts at 11.
    return box.x - reach < visible.x + visible.width && box.x + box.width + reach > visible.x &&
           box.y - reach < visible.y + visible.height && box.y + box.height + reach > visible.y;
}

}  // namespace

void Geometry::draw(Renderer& renderer, Point origin, std::optional<Rect> visible) const {
    // What is visible, in the commands' own coordinates.
    if (visible) visible = Rect{visible->x - origin.x, visible->y - origin.y, visible->width, visible->height};
    // A shape reaches one pixel past its path (antialiasing); a stroke also
    // half its width times the miter limit (2) on each side, which covers
    // its caps too.
    auto shows = [&](const Path& path, float reach) {
        // Without a visible area nothing is left out. With one, a path that has no points never
        // shows.
        if (!visible) return true;
        const std::optional<Rect> box = path_box(path);
        return box && meets(*box, reach, *visible);
    };
    // Goes with the pop after the loop. The loop leaves commands out with continue, never with
    // return, so the two stay balanced.
    renderer.push_translation({origin.x, origin.y});
    for (const auto& c : commands) {
        if (const auto* fill = std::get_if<Fill>(&c); fill && !shows(fill->path, 1.0f)) continue;
        // Half the width times the miter limit of 2 is the width itself, plus the antialiasing
        // pixel: a stroke 3 wide reaches 4. Widths under 1 count as 1, so a 0.5 stroke reaches 2.
        if (const auto* stroke = std::get_if<StrokeCmd>(&c);
            stroke && !shows(stroke->path, std::max(stroke->stroke.width, 1.0f) + 1.0f))
            continue;
        if (const auto* image = std::get_if<ImageCmd>(&c); image && visible && !meets(image->bounds, 1.0f, *visible))
            continue;
        std::visit(
            [&](const auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                if constexpr (std::is_same_v<T, Fill>) {
                    renderer.fill_path(cmd.path, cmd.color, cmd.rule);
                } else if constexpr (std::is_same_v<T, StrokeCmd>) {
                    renderer.stroke_path(cmd.path, cmd.stroke);
                } else if constexpr (std::is_same_v<T, ImageCmd>) {
                    renderer.draw_image(cmd.image, cmd.bounds, FilterMethod::Linear, cmd.opacity);
                } else {
                    // Text commands come here without a visibility test, since their extent is
                    // known only once measured. Unbounded space and no wrapping give the natural
                    // size that the alignment below needs.
                    TextSpec text_spec;
                    text_spec.content = cmd.text.content;
                    text_spec.font = cmd.text.font;
                    text_spec.size = cmd.text.size;
                    text_spec.line_height = cmd.text.line_height;
                    text_spec.wrapping = Wrapping::None;
                    Size m = renderer.measure_text(text_spec, {Infinity, Infinity});
                    Point p = cmd.text.position;
                    // The position is an anchor, and the alignment says which part of the text
                    // lies on it. For text 40 wide anchored at x = 100, Center starts it at 80 and
                    // End at 60.
                    if (cmd.text.horizontal == Alignment::Center) p.x -= m.width / 2;
                    else if (cmd.text.horizontal == Alignment::End) p.x -= m.width;
                    if (cmd.text.vertical == Alignment::Center) p.y -= m.height / 2;
                    else if (cmd.text.vertical == Alignment::End) p.y -= m.height;
                    const bool turned = cmd.text.rotation != 0;
                    // The rotation turns about the anchor, not the aligned corner p, so centred
                    // text spins around its own middle.
                    if (turned) renderer.push_rotation(cmd.text.position, cmd.text.rotation);
                    renderer.fill_text(text_spec, Rect::from(p, m), cmd.text.color, Rect{-Infinity, -Infinity, Infinity, Infinity});
                    if (turned) renderer.pop_rotation();
                }
            },
            c);
    }
    renderer.pop_translation();
}

}  // namespace mesk::ui
