/*
 * Turns a text layer's data into a rotated frame and answers questions about it: where its handles
 * lie, which one a point hits, and what font size a handle drag gives. text_box_bounds builds the
 * frame as an unrotated rectangle plus a pivot and an angle; handle_position turns points forward
 * about that pivot, and hit_test turns the pointer back. Canvas y grows downward, so a positive
 * angle turns clockwise. Nothing here keeps state or changes a layer; callers rebuild the frame
 * after the text changes.
 */
#include "text/text_box.hpp"
#include "settings/control_ranges.hpp"

#include <mesk/support/angles.hpp>
#include <mesk/protocol/layer_data.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui {

namespace {

// The pivot as fractions of the rectangle, and the handle it covers.
struct OriginFacts {
    // 0 is the left or top edge, 1 the right or bottom edge.
    float fx, fy;
    // None for the centre pivot, which hides no handle, so all eight stay available to hit_test.
    BoxHandle covered;
};

OriginFacts facts_of(TextOrigin origin) {
    switch (origin) {
        case TextOrigin::TopLeft: return {0.0f, 0.0f, BoxHandle::TopLeft};
        case TextOrigin::TopCenter: return {0.5f, 0.0f, BoxHandle::Top};
        case TextOrigin::TopRight: return {1.0f, 0.0f, BoxHandle::TopRight};
        case TextOrigin::MiddleLeft: return {0.0f, 0.5f, BoxHandle::Left};
        case TextOrigin::Center: return {0.5f, 0.5f, BoxHandle::None};
        case TextOrigin::MiddleRight: return {1.0f, 0.5f, BoxHandle::Right};
        case TextOrigin::BottomLeft: return {0.0f, 1.0f, BoxHandle::BottomLeft};
        case TextOrigin::BottomCenter: return {0.5f, 1.0f, BoxHandle::Bottom};
        case TextOrigin::BottomRight: return {1.0f, 1.0f, BoxHandle::BottomRight};
    }
    // A value outside the enumeration is treated as TopLeft.
    return {0.0f, 0.0f, BoxHandle::TopLeft};
}

// The text layer stores degrees.

float at_least_one(float v) { return v >= 1.0f ? v : 1.0f; }

}  // namespace

std::pair<float, float> TextBox::handle_position(BoxHandle handle) const {
    if (handle == BoxHandle::Rotate) return {pivot_x, pivot_y};
    // Starting from the centre lets each side handle change one coordinate only, and leaves None
    // and Move at the centre.
    float qx = x + width / 2.0f, qy = y + height / 2.0f;
    switch (handle) {
        case BoxHandle::TopLeft: qx = x, qy = y; break;
        case BoxHandle::TopRight: qx = x + width, qy = y; break;
        case BoxHandle::BottomRight: qx = x + width, qy = y + height; break;
        case BoxHandle::BottomLeft: qx = x, qy = y + height; break;
        case BoxHandle::Top: qy = y; break;
        case BoxHandle::Bottom: qy = y + height; break;
        case BoxHandle::Left: qx = x; break;
        case BoxHandle::Right: qx = x + width; break;
        default: break;
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float dx = qx - pivot_x, dy = qy - pivot_y;
    // With the pivot at (0, 0) and a quarter turn, the point (10, 0) lands on (0, 10).
    return {pivot_x + dx * cs - dy * sn, pivot_y + dx * sn + dy * cs};
}

BoxHandle TextBox::hit_test(float cx, float cy, float zoom) const {
    // Dividing by the zoom keeps handles the same size on screen: half a handle is 2 canvas pixels
    // at zoom 2 and 8 at zoom 0.5. The floor of 0.01 prevents a division by zero.
    const float r = 8.0f / std::fmax(zoom, 0.01f) / 2.0f;
    if (std::hypot(cx - pivot_x, cy - pivot_y) <= r) return BoxHandle::Rotate;

    const BoxHandle covered = facts_of(origin).covered;
    // Corners come before sides, so where the squares of a small frame overlap, the corner wins.
    for (BoxHandle h : {BoxHandle::TopLeft, BoxHandle::TopRight, BoxHandle::BottomLeft, BoxHandle::BottomRight,
                        BoxHandle::Top, BoxHandle::Bottom, BoxHandle::Left, BoxHandle::Right}) {
        if (h == covered) continue;
        const auto [hx, hy] = handle_position(h);
        if (std::abs(cx - hx) <= r && std::abs(cy - hy) <= r) return h;
    }

    const float cs = std::cos(angle), sn = std::sin(angle);
    // The inverse turn of handle_position: the pointer is brought into the unrotated rectangle,
    // where plain range checks suffice.
    const float lx = pivot_x + (cx - pivot_x) * cs + (cy - pivot_y) * sn;
    const float ly = pivot_y - (cx - pivot_x) * sn + (cy - pivot_y) * cs;
    if (x - r <= lx && lx <= x + width + r && y - r <= ly && ly <= y + height + r) return BoxHandle::Move;
    return BoxHandle::None;
}

protocol::TransformHandle to_transform_handle(BoxHandle handle) {
    using T = protocol::TransformHandle;
    switch (handle) {
        case BoxHandle::Move: return T::Inside;
        case BoxHandle::TopLeft: return T::TopLeft;
        case BoxHandle::TopRight: return T::TopRight;
        case BoxHandle::BottomRight: return T::BottomRight;
        case BoxHandle::BottomLeft: return T::BottomLeft;
        case BoxHandle::Top: return T::Top;
        case BoxHandle::Bottom: return T::Bottom;
        case BoxHandle::Left: return T::Left;
        case BoxHandle::Right: return T::Right;
        case BoxHandle::Rotate: return T::Rotate;
        case BoxHandle::None: break;
    }
    // None and unknown values end here; to_box_handle mirrors this, so a handle survives the trip
    // through a message unchanged.
    return T::None;
}

BoxHandle to_box_handle(protocol::TransformHandle handle) {
    using T = protocol::TransformHandle;
    switch (handle) {
        case T::Inside: return BoxHandle::Move;
        case T::TopLeft: return BoxHandle::TopLeft;
        case T::TopRight: return BoxHandle::TopRight;
        case T::BottomRight: return BoxHandle::BottomRight;
        case T::BottomLeft: return BoxHandle::BottomLeft;
        case T::Top: return BoxHandle::Top;
        case T::Bottom: return BoxHandle::Bottom;
        case T::Left: return BoxHandle::Left;
        case T::Right: return BoxHandle::Right;
        case T::Rotate: return BoxHandle::Rotate;
        case T::None: break;
    }
    return BoxHandle::None;
}

namespace canvas {

TextBox text_box_bounds(std::uint64_t layer_id, protocol::layer_data::Text text, TextOrigin origin) {
    float w = text.unrotated_w, h = text.unrotated_h;
    // Written as a negation so that NaN sides also take the fallback. Size 40 then gives 80 by 40,
    // and size 10 gives 32 by 16.
    if (!(w >= 1.0f && h >= 1.0f)) {
        const float s = std::isnan(text.size) ? 16.0f : std::max(text.size, 16.0f);
        w = 2.0f * s;
        h = s;
    }
    float a = 0.0f;
    // Alignment shifts the frame along the line of text: a width of 200 gives -100 when centred
    // and -200 when right-aligned.
    if (text.alignment == protocol::TextAlignment::Center) a = -w / 2.0f;
    else if (text.alignment == protocol::TextAlignment::Right) a = -w;

    float left, top, rw, rh;
    if (text.orientation == protocol::TextOrientation::Vertical) {
        // A vertical text swaps its sides and extends left from its position, with alignment
        // acting along y. At x 300, w 200 and h 50 the frame starts at 250 and is 50 wide and 200
        // high.
        left = text.x - h, top = text.y + a, rw = h, rh = w;
    } else {
        left = text.x + a, top = text.y, rw = w, rh = h;
    }
    const float W = at_least_one(rw), H = at_least_one(rh);

    const OriginFacts f = facts_of(origin);
    const float px = f.fx * W, py = f.fy * H;
    const float theta = text.angle * kRadiansPerDegree;
    const float cs = std::cos(theta), sn = std::sin(theta);
    const float dx = px - (text.x - left), dy = py - (text.y - top);
    // The layer's text turns about its own position, so the pivot is carried along by that turn. A
    // left-aligned 200 by 50 text at (100, 100) with a centre pivot and a quarter turn has its
    // pivot at (75, 200).
    const float pivot_x = text.x + dx * cs - dy * sn, pivot_y = text.y + dx * sn + dy * cs;

    TextBox box;
    box.layer_id = layer_id;
    // Placed so that turning the rectangle about the pivot gives the same frame as turning the
    // text about its position. In that example the corner (-25, 175) turns back onto (100, 100).
    box.x = pivot_x - px;
    box.y = pivot_y - py;
    box.width = W;
    box.height = H;
    box.pivot_x = pivot_x;
    box.pivot_y = pivot_y;
    box.angle = theta;
    box.origin = origin;
    return box;
}

std::optional<float> scaled_text_size(float size, float handle_dx, float handle_dy, float drag_dx, float drag_dy,
                                      float zoom) {
    for (float v : {size, handle_dx, handle_dy, drag_dx, drag_dy, zoom})
        if (!std::isfinite(v)) return std::nullopt;
    const float l = handle_dx * handle_dx + handle_dy * handle_dy;
    float n = size;
    // Both guards keep a handle almost on the pivot from dividing by a tiny length and making the
    // size jump; the size is then only clamped.
    if (!(l <= 1.1920929e-7f) && !(std::max(zoom, 0.0f) * std::sqrt(l) <= 1.0f)) {
        // The drag is projected on the handle's direction, so sideways movement has no effect:
        // handle (100, 0) dragged by (50, 30) gives 1.5, and size 24 becomes 36. Dragging past the
        // pivot makes it negative, which the clamp turns into the smallest size.
        const float t = ((handle_dx + drag_dx) * handle_dx + (handle_dy + drag_dy) * handle_dy) / l;
        n = size * t;
        // Finite inputs can still overflow when squared or multiplied, so the result is checked
        // too.
        if (!std::isfinite(n)) return std::nullopt;
    }
    return controls::kTextSize.clamp(n);
}

}  // namespace canvas

}  // namespace mesk::ordra_gui
