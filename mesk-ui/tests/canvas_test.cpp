#include "harness.hpp"
#include "solid_primitive.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/tooltip.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

// Draws a filled disc; a press inside starts a drag that reports moves.
struct Dot {
    struct State {
        bool dragging = false;
    };
    Color color = Color::rgb(1, 1, 0);

    std::vector<Geometry> draw(const State&, Renderer&, const Rect& bounds, Cursor) const {
        Frame f(bounds.size());
        f.fill(Path::make_circle(f.center(), 20), color);
        return {std::move(f).into_geometry()};
    }
    std::pair<Status, std::optional<Point>> update(State& st, const Event& e, const Rect& bounds, Cursor cursor) const {
        if (is_button_press(e, MouseButton::Left) && cursor.is_over(bounds)) {
            st.dragging = true;
            return {Status::Captured, std::nullopt};
        }
        if (auto* m = event_as<mouse::CursorMoved>(e); m && st.dragging)
            return {Status::Captured, Point{m->position.x - bounds.x, m->position.y - bounds.y}};
        if (is_button_release(e, MouseButton::Left) && st.dragging) {
            st.dragging = false;
            return {Status::Captured, std::nullopt};
        }
        return {Status::Ignored, std::nullopt};
    }
    Interaction mouse_interaction(const State& st, const Rect& bounds, Cursor cursor) const {
        return st.dragging || cursor.is_over(bounds) ? Interaction::Crosshair : Interaction::None;
    }
};

TEST(Canvas, DrawsGeometryAndKeepsItsStateAcrossRebuilds) {
    Harness h({200, 100});
    auto view = [] { return container(canvas(Dot{}).width(Length::fixed(100)).height(Length::fixed(100))).padding(Padding(0, 0, 0, 50)); };
    h.build(view());
    h.move(100, 50);
    EXPECT_EQ(h.press(), Status::Captured);
    EXPECT_EQ(h.ui.mouse_interaction(*h.renderer, h.cursor), Interaction::Crosshair);
    h.build(view());  // the drag survives a rebuild
    h.move(190, 90);  // outside the canvas: the drag goes on
    auto got = h.take<Point>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Point{140, 90}));

    RgbaImage img = render_to_image(h.ui, 1, Cursor::unavailable(), Color::Black);
    EXPECT_EQ(img.at(100, 50), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));  // disc centre
    EXPECT_EQ(img.at(60, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST(Canvas, ShaderPrimitiveTakesTheSoftwarePathHeadless) {
    Element e = container(shader(test::SolidProgram{}).width(Length::fixed(20)).height(Length::fixed(10))).padding(Padding(5));
    RgbaImage img = render_element(e, {40, 30}, 2.0f);
    ASSERT_EQ(img.width, 80u);
    EXPECT_EQ(img.at(20, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));  // (10, 7.5) logical
    EXPECT_EQ(img.at(5, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

// Black and white device-pixel columns by turns, on the software path (the
// headless renderer never asks for the GPU one).
class StripesPrimitive final : public Primitive {
public:
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget& t, PrimitiveStorage&, const Rect&) override {
        for (int y = t.clip.y; y < t.clip.y + t.clip.height; ++y)
            for (int x = t.clip.x; x < t.clip.x + t.clip.width; ++x) {
                std::uint8_t* p = t.pixels + static_cast<std::size_t>(y) * t.stride + static_cast<std::size_t>(x) * 4;
                p[0] = p[1] = p[2] = x % 2 ? 255 : 0;
                p[3] = 255;
            }
    }
};

struct StripesProgram {
    struct State {};
    std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const { return std::make_shared<StripesPrimitive>(); }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

// One colour per version; counts the pictures it works out. Two versions
// alike are the same picture.
class VersionPrimitive final : public Primitive {
public:
    VersionPrimitive(int version, std::shared_ptr<int> worked) : version_(version), worked_(std::move(worked)) {}
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget& t, PrimitiveStorage&, const Rect&) override {
        ++*worked_;
        for (int y = t.visible.y; y < t.visible.y + t.visible.height; ++y)
            for (int x = t.visible.x; x < t.visible.x + t.visible.width; ++x) {
                std::uint8_t* p = t.pixels + static_cast<std::size_t>(y) * t.stride + static_cast<std::size_t>(x) * 4;
                p[0] = static_cast<std::uint8_t>(40 * version_);
                p[1] = p[2] = 0;
                p[3] = 255;
            }
    }
    bool same_picture(const Primitive& drawn) const override {
        const auto* before = dynamic_cast<const VersionPrimitive*>(&drawn);
        return before && before->version_ == version_;
    }

private:
    int version_;
    std::shared_ptr<int> worked_;
};

struct VersionProgram {
    struct State {};
    int version = 0;
    std::shared_ptr<int> worked;
    std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const {
        return std::make_shared<VersionPrimitive>(version, worked);
    }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

// A frame whose picture is the same as the one drawn before (the rest of the
// window changed) shows it again without working it out; another picture,
// another place, or a frame in between without it is worked out afresh.
TEST(Canvas, TheSamePictureAgainIsShownWithoutBeingWorkedOut) {
    auto worked = std::make_shared<int>(0);
    const auto frame = [&](int version, float left) {
        Element e =
            container(shader(VersionProgram{version, worked}).width(Length::fixed(20)).height(Length::fixed(10)))
                .padding(Padding(0, 0, 0, left));
        return render_element(e, {40, 30}, 1.0f);
    };
    const auto shown = [](const RgbaImage& img, float left) {
        return int(img.at(static_cast<std::uint32_t>(left) + 5, 5)[0]);
    };
    struct Step {
        int version;
        float left;
        bool without_it_before;
        int worked;
    };
    const Step steps[] = {
        {1, 0, false, 1},                    // first
        {1, 0, false, 1},                    // the same again
        {1, 0, false, 1}, {2, 0, false, 2},  // another picture
        {2, 6, false, 3},                    // another place
        {2, 6, true, 4},                     // a whole frame without it came between
    };
    for (const Step& step : steps) {
        if (step.without_it_before) render_element(container(horizontal_space()), {40, 30}, 1.0f);
        const RgbaImage img = frame(step.version, step.left);
        EXPECT_EQ(*worked, step.worked) << step.version << " at " << step.left;
        EXPECT_EQ(shown(img, step.left), 40 * step.version) << step.version << " at " << step.left;
    }
}

// A picture drawn in software at a place and of a size that are not whole
// device pixels still puts each of its pixels on one device pixel: never
// blended with a neighbour, never doubled or dropped.
TEST(Canvas, ASoftwarePictureLandsOnWholeDevicePixels) {
    for (float scale : {1.0f, 1.5f}) {
        Element e = container(shader(StripesProgram{}).width(Length::fixed(20.4f)).height(Length::fixed(10)))
                        .padding(Padding(5.3f));
        const RgbaImage img = render_element(e, {40, 30}, scale);
        const auto row = static_cast<std::uint32_t>(10 * scale);
        const auto first = static_cast<std::uint32_t>(std::ceil(5.3f * scale)) + 1;
        const auto last = static_cast<std::uint32_t>(std::floor(25.7f * scale)) - 1;
        for (std::uint32_t x = first; x <= last; ++x) {
            const int v = img.at(x, row)[0];
            EXPECT_TRUE(v == 0 || v == 255) << "scale " << scale << ", column " << x << ": " << v;
            if (x > first) {
                EXPECT_NE(v, int(img.at(x - 1, row)[0])) << "scale " << scale << ", column " << x;
            }
        }
    }
}

TEST(Render, ImageFromRgbaAndBoxStylesAtKnownPixels) {
    // A 2 x 1 image: red then green, scaled up without smoothing.
    auto handle = ImageHandle::from_rgba(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    ASSERT_TRUE(handle);
    ImageHandle copy = *handle;
    EXPECT_EQ(copy.id(), handle->id());
    EXPECT_FALSE(ImageHandle::from_rgba(2, 2, {1, 2, 3}));

    Element e = row(image(*handle).width(Length::fixed(40)).height(Length::fixed(20)).filter_method(FilterMethod::Nearest),
                    container(Space(Length::fixed(20), Length::fixed(20)))
                        .padding(Padding(0))
                        .style(BoxStyle{std::nullopt, Color::rgb(0, 0, 1), Border{Color::White, 2, Radius(0)}, {}}));
    RgbaImage img = render_element(e, {60, 20});
    EXPECT_EQ(img.at(10, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(img.at(30, 10), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(img.at(50, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));  // background
    EXPECT_EQ(img.at(40, 10), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));  // 2 px border
    EXPECT_EQ(img.at(59, 10), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(Render, SvgIconIsTinted) {
    auto icon = SvgHandle::from_memory(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect x='0' y='0' width='10' height='10' fill='#123456'/></svg>");
    Element e = svg(icon).width(Length::fixed(16)).height(Length::fixed(16)).tint(Color::rgb(1, 0, 0));
    RgbaImage img = render_element(e, {16, 16});
    EXPECT_EQ(img.at(8, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(Tooltip, BubblePlacementBySide) {
    // Content 40 x 20 at (100, 100); text 30 x 16; gap 14, padding 7; window 400 x 300.
    Rect c{100, 100, 40, 20};
    Size t{30, 16};
    Size win{400, 300};
    struct Case {
        TooltipPosition side;
        Rect bubble;
    };
    // The text's corner is gap + padding away from the content; the bubble grows it by the padding.
    const Case cases[] = {
        {TooltipPosition::Top, {98, 56, 44, 30}},      // text at (105, 100 - 16 - 21)
        {TooltipPosition::Bottom, {98, 134, 44, 30}},  // text at (105, 120 + 21)
        {TooltipPosition::Left, {42, 95, 44, 30}},     // text at (100 - 30 - 21, 102)
        {TooltipPosition::Right, {154, 95, 44, 30}},   // text at (140 + 21, 102)
    };
    for (const auto& k : cases)
        EXPECT_EQ(tooltip_bubble(c, t, k.side, 14, 7, true, {}, win), k.bubble) << static_cast<int>(k.side);
    // Near the right edge the bubble is pushed back inside; near the top-left it touches the edge.
    EXPECT_EQ(tooltip_bubble({380, 100, 20, 20}, t, TooltipPosition::Right, 14, 7, true, {}, win).x, 400 - 44);
    EXPECT_EQ(tooltip_bubble({0, 0, 20, 20}, t, TooltipPosition::Top, 14, 7, true, {}, win).y, 0);
    EXPECT_LT(tooltip_bubble({0, 0, 20, 20}, t, TooltipPosition::Top, 14, 7, false, {}, win).y, 0);
}

TEST(Tooltip, ShownOnlyWhileHoveredAndNeverTakesThePointer) {
    Harness h({300, 200});
    BoxStyle bubble_style{Color::White, Color::rgb(0.2f, 0.2f, 0.2f), Border{Color::rgb(0.5f, 0.5f, 0.5f), 1, Radius(5)}, {}};
    h.build(column(Space(Length::fixed(10), Length::fixed(50)),
                   tooltip(Space(Length::fixed(40), Length::fixed(20)), text("Hint").size(12.0f), TooltipPosition::Bottom)
                       .gap(14)
                       .padding(7)
                       .style([bubble_style] { return bubble_style; })));
    RgbaImage before = render_to_image(h.ui, 1, h.cursor, Color::Black);
    h.move(20, 60);
    RgbaImage after = render_to_image(h.ui, 1, h.cursor, Color::Black);
    // The bubble's top edge sits 14 px below the content (y = 70 + 14).
    EXPECT_EQ(before.at(20, 90), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(after.at(20, 85), (std::array<std::uint8_t, 4>{51, 51, 51, 255}));
    EXPECT_EQ(after.at(20, 84), (std::array<std::uint8_t, 4>{128, 128, 128, 255}));  // 1 px border
    EXPECT_EQ(h.ui.mouse_interaction(*h.renderer, Cursor::at({20, 90})), Interaction::None);
    h.move(200, 150);
    RgbaImage gone = render_to_image(h.ui, 1, h.cursor, Color::Black);
    EXPECT_EQ(gone.at(20, 90), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

}  // namespace

namespace {

// One line of text centred on the canvas, optionally turned.
struct Label {
    struct State {};
    float rotation = 0;
    std::vector<Geometry> draw(const State&, Renderer&, const Rect& bounds, Cursor) const {
        Frame f(bounds.size());
        CanvasText t;
        t.content = "Output (0-255)";
        t.position = f.center();
        t.size = 14;
        t.horizontal = Alignment::Center;
        t.vertical = Alignment::Center;
        t.rotation = rotation;
        f.fill_text(std::move(t));
        return {std::move(f).into_geometry()};
    }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

// The box around every pixel that is not the black background.
Rect ink_box(const RgbaImage& img) {
    std::uint32_t x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            auto p = img.at(x, y);
            if (p[0] + p[1] + p[2] < 60) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < x0) return {};
    return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

}  // namespace

TEST(Canvas, TextTurnedAQuarterStandsUprightAboutItsPosition) {
    const float quarter = 1.5707963f;
    struct Case {
        float rotation;
        bool tall;
    };
    for (const Case c : {Case{0, false}, Case{quarter, true}, Case{-quarter, true}}) {
        SCOPED_TRACE(c.rotation);
        Element e = canvas(Label{c.rotation}).width(Length::fixed(200)).height(Length::fixed(200));
        Rect ink = ink_box(render_element(e, {200, 200}));
        ASSERT_GT(ink.width * ink.height, 0);
        EXPECT_EQ(ink.height > ink.width * 3, c.tall);
        EXPECT_EQ(ink.width > ink.height * 3, !c.tall);
        // Still centred on the canvas's middle.
        EXPECT_NEAR(ink.x + ink.width / 2, 100, 3);
        EXPECT_NEAR(ink.y + ink.height / 2, 100, 3);
    }
}

namespace {

// Draws a 2 x 1 image (red, green) stretched into a rectangle at half opacity.
struct Picture {
    struct State {};
    std::vector<Geometry> draw(const State&, Renderer&, const Rect& bounds, Cursor) const {
        Frame f(bounds.size());
        auto image = ImageHandle::from_rgba(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
        f.draw_image(*image, Rect{10, 10, 40, 20}, 0.5f);
        return {std::move(f).into_geometry()};
    }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

}  // namespace

TEST(Canvas, ImageCommandStretchesIntoItsRectangleWithOpacity) {
    Element e = container(canvas(Picture{}).width(Length::fixed(60)).height(Length::fixed(40))).padding(Padding(5));
    RgbaImage img = render_element(e, {70, 50});
    // The rectangle spans (15, 15)..(55, 35) in the picture: its left end shows
    // the red pixel at half strength over black, its right end the green one.
    const auto left = img.at(19, 25), right = img.at(51, 25), outside = img.at(10, 25);
    EXPECT_NEAR(left[0], 128, 8);
    EXPECT_LT(left[1], 20);
    EXPECT_NEAR(right[1], 128, 8);
    EXPECT_LT(right[0], 20);
    EXPECT_EQ(outside, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}
