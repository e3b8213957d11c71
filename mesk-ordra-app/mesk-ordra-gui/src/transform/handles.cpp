/*
 * Turns pointer positions and drags into handles and rectangles with plain float arithmetic and no
 * stored state. Hit testing turns the pointer back into the box's unrotated frame and compares it
 * there with axis-aligned targets. Resizing moves the edges that belong to the handle, then
 * rebuilds the size from the old ratio if asked, and checks the outcome before returning it. It
 * takes no angle, so a drag on a turned box must be converted to the box's frame first.
 */
#include "transform/handles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mesk::ordra_gui::transform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

bool finite(BoxRect b) {
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

// Widens [lo, hi] to at least [centre - r, centre + r] when it is thinner than 1 px.
void grow_thin_axis(float& lo, float& hi, float r) {
    if (hi - lo >= 1.0f) return;
    const float c = (lo + hi) / 2.0f;
    // min and max keep the box's own edges when they already reach further than r, which happens
    // at high zoom. A flat line at y = 50 with r = 3.5 becomes 46.5 to 53.5.
    lo = std::min(lo, c - r);
    hi = std::max(hi, c + r);
}

}  // namespace

HandleEdges edges_of(TransformHandle handle) {
    using H = TransformHandle;
    switch (handle) {
        case H::TopLeft: return {true, true, false, false};
        case H::Top: return {false, true, false, false};
        case H::TopRight: return {false, true, true, false};
        case H::Left: return {true, false, false, false};
        case H::Right: return {false, false, true, false};
        case H::BottomLeft: return {true, false, false, true};
        case H::Bottom: return {false, false, false, true};
        case H::BottomRight: return {false, false, true, true};
        default: return {};
    }
}

float wrap_angle(float v) {
    if (!std::isfinite(v)) return 0.0f;
    float r = std::fmod(v + kPi, kTwoPi);
    // fmod keeps the sign of its dividend, so negative remainders need one more turn. For -3pi/2
    // the remainder is -pi/2, which becomes 3pi/2 here and pi/2 after the shift back.
    if (r < 0.0f) r += kTwoPi;
    r -= kPi;
    // Rounding can land exactly on +pi; the range is half-open.
    return r >= kPi ? r - kTwoPi : r;
}

TransformHandle hit_test_handle(BoxRect box, float angle, float x, float y, float zoom) {
    using H = TransformHandle;
    if (!finite(box) || !std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(zoom))
        return H::None;
    // The floor keeps the divisions below finite for a zero or negative zoom. At zoom 2 the 7 px
    // radius is 3.5 canvas pixels.
    const float z = std::max(zoom, 0.0001f);
    const float r = 7.0f / z;
    grow_thin_axis(box.left, box.right, r);
    grow_thin_axis(box.top, box.bottom, r);
    const float cx = (box.left + box.right) / 2.0f, cy = (box.top + box.bottom) / 2.0f;

    // Rotates the pointer by -angle about the centre. With the box turned by pi/2, a pointer 10 px
    // below the centre lands 10 px to its right, where the right edge lies before turning.
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float px = x - cx, py = y - cy;
    const float lx = cx + px * cs + py * sn;
    const float ly = cy - px * sn + py * cs;

    if (std::hypot(lx - cx, ly - (box.top - 24.0f / z)) <= r) return H::Rotate;

    const struct {
        H handle;
        float hx, hy;
    } points[] = {
        {H::TopLeft, box.left, box.top},     {H::Top, cx, box.top},         {H::TopRight, box.right, box.top},
        {H::Left, box.left, cy},             {H::Right, box.right, cy},     {H::BottomLeft, box.left, box.bottom},
        {H::Bottom, cx, box.bottom},         {H::BottomRight, box.right, box.bottom},
    };
    // The first match wins, so where the squares of a small box overlap the earlier entry is
    // taken, and a handle beats the inside.
    for (const auto& p : points)
        if (std::abs(lx - p.hx) <= r && std::abs(ly - p.hy) <= r) return p.handle;

    if (box.left <= lx && lx <= box.right && box.top <= ly && ly <= box.bottom) return H::Inside;
    return H::None;
}

BoxRect resize_rect_from_handle(BoxRect box, TransformHandle handle, float dx, float dy, bool keep_aspect,
                                bool from_centre) {
    using H = TransformHandle;
    const HandleEdges e = edges_of(handle);
    if (!std::isfinite(dx) || !std::isfinite(dy) || !finite(box) || !(e.horizontal() || e.vertical())) return box;

    const float l = box.left, t = box.top, r = box.right, b = box.bottom;
    const float k = from_centre ? 2.0f : 1.0f;
    const float cx = (l + r) / 2.0f, cy = (t + b) / 2.0f;

    // fmin/fmax take the bound when the sum is NaN.
    float nl = l, nr = r, nt = t, nb = b;
    if (e.left) {
        nl = std::fmin(l + k * dx, r - 1.0f);
        if (from_centre) nr = 2.0f * cx - nl;
    } else if (e.right) {
        nr = std::fmax(r + k * dx, l + 1.0f);
        if (from_centre) nl = 2.0f * cx - nr;
    }
    if (e.top) {
        nt = std::fmin(t + k * dy, b - 1.0f);
        if (from_centre) nb = 2.0f * cy - nt;
    } else if (e.bottom) {
        nb = std::fmax(b + k * dy, t + 1.0f);
        if (from_centre) nt = 2.0f * cy - nb;
    }

    BoxRect out{nl, nt, nr, nb};
    if (keep_aspect) {
        // The floors stop a division by zero for flat or zero-width boxes.
        const float ratio = std::max((r - l) / std::max(b - t, 1.0f), 0.0001f);
        float W, Hh;
        if (handle == H::Top || handle == H::Bottom) {
            Hh = std::max(nb - nt, 1.0f);
            W = std::max(ratio * Hh, 1.0f);
        } else {
            // A corner follows the width alone and ignores dy: a 200 x 100 box dragged to 250 wide
            // becomes 125 high.
            W = std::max(nr - nl, 1.0f);
            Hh = std::max(W / ratio, 1.0f);
        }
        if (from_centre) {
            out = {cx - W / 2.0f, cy - Hh / 2.0f, cx + W / 2.0f, cy + Hh / 2.0f};
        } else {
            // The edge opposite the handle stays put; an axis the handle does not move grows
            // evenly about its centre.
            if (e.left) out.left = r - W, out.right = r;
            else if (e.right) out.left = l, out.right = l + W;
            else out.left = cx - W / 2.0f, out.right = cx + W / 2.0f;
            if (e.top) out.top = b - Hh, out.bottom = b;
            else if (e.bottom) out.top = t, out.bottom = t + Hh;
            else out.top = cy - Hh / 2.0f, out.bottom = cy + Hh / 2.0f;
        }
    }

    // Finite inputs can still overflow to infinity when added.
    if (!finite(out)) return box;
    if (e.horizontal() && !(out.right - out.left >= 1.0f)) return box;
    if (e.vertical() && !(out.bottom - out.top >= 1.0f)) return box;
    return out;
}

}  // namespace mesk::ordra_gui::transform
