/*
 * Draws a hue ring around a square of saturation and lightness, and turns mouse and touch input on
 * it into colour messages. Drawing and hit testing both take their measures from
 * WheelGeometry::of, so a press yields the colour at that spot. update asks wheel_color_at for the
 * colour and wraps it for the palette or, with in_selector set, for the colour selector. The
 * widget state holds only the drag and its finger; the colour belongs to the canvas value. In the
 * palette a drag is a preview on press, a set on each move that hits a colour and a commit on
 * release.
 */
#include "panels/color_picker/wheel.hpp"

#include "panels/color_picker/hsl.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"

#include <mesk/support/angles.hpp>

#include <cmath>

namespace mesk::ordra_gui::color_picker {

namespace {

// Each segment spans 3 degrees, and geometry has that 3 written out, so the two must change
// together: 120 * 3 = 360.
constexpr int kRingSegments = 120;
constexpr int kCells = 20;

ui::Color opaque(std::array<std::uint8_t, 3> rgb) { return ui::Color::rgb8(rgb[0], rgb[1], rgb[2]); }

// Zero degrees points right and, as y grows downwards, angles run clockwise. Callers subtract 90
// to put hue 0 at the top.
ui::Point on_circle(const WheelGeometry& g, float radius, float degrees) {
    const float t = degrees * kRadiansPerDegree;
    return {g.cx + radius * std::cos(t), g.cy + radius * std::sin(t)};
}

// The outline goes on after the fill, which would otherwise cover its inner half.
void marker(ui::Frame& frame, ui::Point at, float radius, ui::Color fill, ui::Color stroke) {
    frame.fill(ui::Path::make_circle(at, radius), fill);
    ui::Stroke line;
    line.color = stroke;
    line.width = 1.5f;
    frame.stroke(ui::Path::make_circle(at, radius), std::move(line));
}

// The ring marker and the square marker of one colour.
void markers(ui::Frame& frame, const WheelGeometry& g, Rgba8 color, float radius, ui::Color fill, ui::Color stroke) {
    const Hsl hsl = rgb_to_hsl(color[0], color[1], color[2]);
    marker(frame, on_circle(g, g.marker_ring, hsl.hue - 90.0f), radius, fill, stroke);
    // Saturation grows to the right and lightness upwards: in a square of 100, saturation 0.25 and
    // lightness 0.75 land 25 from the left and 25 from the top.
    marker(frame, {g.left + hsl.saturation * g.square, g.top + (1.0f - hsl.lightness) * g.square}, radius, fill,
           stroke);
}

Rgba8 with_alpha(std::array<std::uint8_t, 3> rgb, std::uint8_t alpha) { return {rgb[0], rgb[1], rgb[2], alpha}; }

// The palette's preview opens a live pick, which lasts until the commit sent on release. The
// selector has no such phase and gets the same message for press and move.
ui::Msg press_message(bool in_selector, Rgba8 c) {
    if (in_selector) return msg::ColorSelectorPick{c};
    return msg::PreviewPrimaryColor{pack_rgba(c[0], c[1], c[2], c[3])};
}

// update sends this only during a drag, so in the palette a preview has come before it.
ui::Msg move_message(bool in_selector, Rgba8 c) {
    if (in_selector) return msg::ColorSelectorPick{c};
    return msg::SetPrimaryColor{pack_rgba(c[0], c[1], c[2], c[3])};
}

// In the selector this also makes the background colour its target.
ui::Msg secondary_message(bool in_selector, Rgba8 c) {
    if (in_selector) return msg::ColorSelectorSetSecondary{c};
    return msg::SetSecondaryColor{pack_rgba(c[0], c[1], c[2], c[3])};
}

}  // namespace

// Everything scales with the smaller side, so the ring stays round. For 100 by 100 the ring runs
// from 24 to 40 and the square is 40.8 wide; its corners, about 28.8 from the centre, reach over
// the ring.
WheelGeometry WheelGeometry::of(float width, float height) {
    WheelGeometry g;
    const float m = std::min(width, height);
    g.cx = width / 2.0f;
    g.cy = height / 2.0f;
    g.outer = 0.4f * m;
    g.inner = 0.24f * m;
    g.marker_ring = (g.outer + g.inner) / 2.0f;
    g.square = 1.7f * g.inner;
    g.left = g.cx - g.square / 2.0f;
    g.top = g.cy - g.square / 2.0f;
    return g;
}

ui::Geometry ColorWheelCanvas::geometry(ui::Size size) const {
    const WheelGeometry g = WheelGeometry::of(size.width, size.height);
    ui::Frame frame(size);
    for (int k = 0; k < kRingSegments; ++k) {
        const float t0 = 3.0f * static_cast<float>(k) - 90.0f;
        const float t1 = t0 + 3.0f;
        ui::Path segment;
        segment.move_to(on_circle(g, g.outer, t0))
            .line_to(on_circle(g, g.outer, t1))
            .line_to(on_circle(g, g.inner, t1))
            .line_to(on_circle(g, g.inner, t0))
            .close();
        // Coloured by the hue at the segment's middle, at full saturation whatever the current
        // colour. Segment 30 starts at 0 degrees, on the right, with hue 91.5.
        frame.fill(std::move(segment), opaque(hsl_to_rgb(3.0f * static_cast<float>(k) + 1.5f, 1.0f, 0.5f)));
    }
    const Hsl hsl = rgb_to_hsl(color[0], color[1], color[2]);
    const float cell = g.square / kCells;
    // Painted after the ring, so the square's corners lie on top. Each cell shows the colour of
    // its centre: the top left one has saturation 0.025 and lightness 0.975.
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const float s = (static_cast<float>(i) + 0.5f) / kCells;
            const float l = 1.0f - (static_cast<float>(j) + 0.5f) / kCells;
            // The extra half unit makes neighbours overlap, so no seams show between cells.
            frame.fill_rectangle({g.left + static_cast<float>(i) * cell, g.top + static_cast<float>(j) * cell},
                                 {cell + 0.5f, cell + 0.5f}, opaque(hsl_to_rgb(hsl.hue, s, l)));
        }
    markers(frame, g, color, 5.0f, ui::Color::rgb(1, 1, 1), ui::Color::rgb(0, 0, 0));
    // Drawn last but smaller, so where both colours coincide the rim of the current one still
    // shows.
    markers(frame, g, other, 4.0f, ui::Color::rgb(0.2f, 0.2f, 0.2f), ui::Color::rgb(1, 1, 1));
    return std::move(frame).into_geometry();
}

std::vector<ui::Geometry> ColorWheelCanvas::draw(const State&, ui::Renderer&, const ui::Rect& bounds,
                                                 ui::Cursor) const {
    std::vector<ui::Geometry> out;
    out.push_back(geometry(bounds.size()));
    return out;
}

// x and y count from the widget's corner. Returns nothing for a point on neither the square nor
// the ring; the alpha is kept.
std::optional<Rgba8> wheel_color_at(const ColorWheelCanvas& wheel, float width, float height, float x, float y) {
    const WheelGeometry g = WheelGeometry::of(width, height);
    const Rgba8 c = wheel.color;
    const Hsl hsl = rgb_to_hsl(c[0], c[1], c[2]);
    // Tested before the ring, to match the drawing where the square's corners cover it.
    if (x >= g.left && x < g.left + g.square && y >= g.top && y < g.top + g.square) {
        const float s = std::clamp((x - g.left) / g.square, 0.0f, 1.0f);
        const float l = std::clamp((g.top + g.square - y) / g.square, 0.0f, 1.0f);
        return with_alpha(hsl_to_rgb(hsl.hue, s, l), c[3]);
    }
    const float d = std::hypot(x - g.cx, y - g.cy);
    // Allows 5 inside and 8 outside the ring, so a slightly missed press still counts.
    if (d < g.inner - 5.0f || d > g.outer + 8.0f) return std::nullopt;
    // Undoes the quarter turn of the drawing; adding 360 keeps the sum positive for fmod. The top
    // gives -90 + 450 = 360, so 0; the left gives 180 + 450 = 630, so 270.
    const float hue = std::fmod(std::atan2(y - g.cy, x - g.cx) * kDegreesPerRadian + 90.0f + 360.0f, 360.0f);
    // Only the hue changes, so with a saturation of 0 the ring returns the same grey all round.
    return with_alpha(hsl_to_rgb(hue, hsl.saturation, hsl.lightness), c[3]);
}

std::pair<ui::Status, std::optional<ui::Msg>> ColorWheelCanvas::update(State& state, const ui::Event& event,
                                                                      const ui::Rect& bounds, ui::Cursor cursor) const {
    using Result = std::pair<ui::Status, std::optional<ui::Msg>>;
    const Result ignored{ui::Status::Ignored, std::nullopt};
    const auto pick_at = [&](ui::Point window) {
        return wheel_color_at(*this, bounds.width, bounds.height, window.x - bounds.x, window.y - bounds.y);
    };
    const auto pick_under_cursor = [&]() -> std::optional<Rgba8> {
        const auto p = cursor.position_over(bounds);
        if (!p) return std::nullopt;
        return pick_at(*p);
    };

    if (const auto* press = ui::event_as<ui::mouse::ButtonPressed>(event)) {
        if (press->button != ui::MouseButton::Left && press->button != ui::MouseButton::Right) return ignored;
        const auto c = pick_under_cursor();
        if (!c) return ignored;
        // Returns before the drag starts, so a right press sets the secondary colour once and
        // moving on does nothing.
        if (press->button == ui::MouseButton::Right) return {ui::Status::Captured, secondary_message(in_selector, *c)};
        state.dragging = true;
        return {ui::Status::Captured, press_message(in_selector, *c)};
    }
    if (ui::event_as<ui::mouse::CursorMoved>(event)) {
        if (!state.dragging) return ignored;
        // Off the wheel the move is ignored but the drag stays on, and picking resumes when the
        // cursor comes back.
        const auto c = pick_under_cursor();
        if (!c) return ignored;
        return {ui::Status::Captured, move_message(in_selector, *c)};
    }
    if (const auto* release = ui::event_as<ui::mouse::ButtonReleased>(event)) {
        // The position is not checked, so a drag let go outside the wheel still commits.
        if (release->button != ui::MouseButton::Left || !state.dragging) return ignored;
        state.dragging = false;
        if (in_selector) return {ui::Status::Captured, std::nullopt};
        return {ui::Status::Captured, ui::Msg(msg::CommitPrimaryColor{})};
    }
    if (const auto* finger = ui::event_as<ui::touch::FingerPressed>(event)) {
        const auto c = pick_at(finger->position);
        if (!c) return ignored;
        // The finger's id ties later touch events to this drag; a new finger on the wheel takes it
        // over.
        state.dragging = true;
        state.finger = finger->id;
        return {ui::Status::Captured, press_message(in_selector, *c)};
    }
    if (const auto* finger = ui::event_as<ui::touch::FingerMoved>(event)) {
        if (!state.dragging || state.finger != finger->id) return ignored;
        const auto c = pick_at(finger->position);
        if (!c) return ignored;
        return {ui::Status::Captured, move_message(in_selector, *c)};
    }
    // A lost touch ends the drag like a lifted one, so the palette's preview is still committed.
    std::optional<std::uint64_t> ended;
    if (const auto* f = ui::event_as<ui::touch::FingerLifted>(event)) ended = f->id;
    if (const auto* f = ui::event_as<ui::touch::FingerLost>(event)) ended = f->id;
    if (ended) {
        if (!state.dragging || state.finger != *ended) return ignored;
        state.dragging = false;
        state.finger.reset();
        if (in_selector) return {ui::Status::Captured, std::nullopt};
        return {ui::Status::Captured, ui::Msg(msg::CommitPrimaryColor{})};
    }
    return ignored;
}

ui::Element color_wheel(ColorWheelCanvas wheel, ui::Length width, ui::Length height) {
    return ui::canvas(std::move(wheel)).width(width).height(height);
}

}  // namespace mesk::ordra_gui::color_picker
