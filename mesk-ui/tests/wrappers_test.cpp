#include "harness.hpp"

#include <mesk/ui/beside_or_below.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/canvas.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/touch_guard.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

// A fixed-size leaf that records the events it is given and captures the
// kinds it is told to.
struct Recorder final : Widget {
    std::shared_ptr<std::vector<Event>> seen = std::make_shared<std::vector<Event>>();
    Size extent{100, 50};
    bool capture_right = false;

    Sizing size() const override { return {Length::fixed(extent.width), Length::fixed(extent.height)}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        return Node(limits.resolve(Length::fixed(extent.width), Length::fixed(extent.height), extent));
    }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override {}
    Status on_event(Tree&, const Event& e, Layout, Cursor, Renderer&, Shell&, const Rect&) override {
        seen->push_back(e);
        return capture_right && is_button_press(e, MouseButton::Right) ? Status::Captured : Status::Ignored;
    }
};

struct Menu {
    Point at;
};
struct Pressed {};

TEST(TouchGuard, DropsFingerEventsOutsideItsBoundsOnly) {
    Harness h({400, 300});
    Recorder rec;
    auto seen = rec.seen;
    // The guard sits at (20, 10) and is 100 x 50.
    h.build(container(touch_guard(Element(rec))).padding(Padding(10, 0, 0, 20)));
    struct Case {
        Event event;
        bool reaches;
    };
    const Case cases[] = {
        {touch::FingerPressed{1, {30, 20}}, true},
        {touch::FingerMoved{1, {119, 59}}, true},    // last pixel inside
        {touch::FingerMoved{1, {120, 30}}, false},   // right edge is outside
        {touch::FingerMoved{1, {60, 60}}, false},    // bottom edge is outside
        {touch::FingerMoved{1, {20, 10}}, true},     // left and top edges are inside
        {touch::FingerLifted{1, {300, 200}}, false},
        {touch::FingerLost{2, {5, 5}}, false},
        {mouse::CursorMoved{{300, 200}}, true},      // the mouse passes everywhere
        {mouse::ButtonPressed{MouseButton::Left}, true},
    };
    for (const auto& c : cases) {
        seen->clear();
        h.send(c.event);
        EXPECT_EQ(!seen->empty(), c.reaches) << "case " << (&c - cases);
    }
}

TEST(ContextClick, ReportsTheWindowPointInsideAScrolledArea) {
    Harness h({200, 100});
    // Two 100-px rows in a 100-px scroll area; the second row opens menus.
    h.build(scrollable(column(Space(Length::fill(), 100.0f),
                              context_click(Space(Length::fill(), 100.0f), [](Point p) { return Menu{p}; })))
                .height(Length::fill()));
    h.move(50, 50);
    h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels, {0, -100}});  // the second row fills the view
    h.move(60, 40);
    h.press(MouseButton::Right);
    auto menus = h.take<Menu>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].at, (Point{60, 40}));
}

TEST(ContextClick, PublishesOnlyForRightPressesTheChildLeaves) {
    Harness h({400, 300});
    auto view = [](bool child_captures) {
        Recorder rec;
        rec.capture_right = child_captures;
        return column(context_click(Element(rec), [](Point p) { return Menu{p}; }),
                      context_click(button(text("Row")).on_press(Pressed{}).width(Length::fixed(100)),
                                    [](Point p) { return Menu{p}; }));
    };
    h.build(view(false));
    h.move(40, 25);
    EXPECT_EQ(h.press(MouseButton::Right), Status::Captured);
    auto menus = h.take<Menu>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].at, (Point{40, 25}));
    // Releases and other buttons never open it; neither does a press outside.
    h.release(MouseButton::Right);
    h.press(MouseButton::Middle);
    h.move(150, 25);
    h.press(MouseButton::Right);
    EXPECT_TRUE(h.take<Menu>().empty());

    // A left press on the button row reaches the button and nothing else.
    h.move(10, 60);
    h.press();
    h.release();
    EXPECT_EQ(h.take<Pressed>().size(), 1u);
    EXPECT_TRUE(h.take<Menu>().empty());

    // A child that handles right presses itself suppresses the message.
    h.build(view(true));
    h.move(40, 25);
    EXPECT_EQ(h.press(MouseButton::Right), Status::Captured);
    EXPECT_TRUE(h.take<Menu>().empty());
}

TEST(ShrinkResponsive, TakesTheContentsHeightAndRunsTheViewPerSize) {
    auto runs = std::make_shared<std::vector<Size>>();
    auto make = [runs] {
        return shrink_responsive([runs](Size s) -> Element {
            runs->push_back(s);
            // As wide as offered, 40 high whatever height is offered.
            return row(button(text("A")).on_press(Pressed{}).width(Length::fixed(s.width)).height(Length::fixed(40)));
        });
    };
    Harness h({300, 2000});
    h.build(column(make(), Space(Length::fill(), Length::fixed(10))));
    const Node& root = h.ui.layout();
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].size, (Size{300, 40}));
    EXPECT_EQ(root.children[1].position.y, 40);
    ASSERT_FALSE(runs->empty());
    EXPECT_EQ(runs->front().width, 300);  // a column does not bound its children's heights

    // Layout of one widget value: the same maximum runs the view once, a
    // different height runs it again.
    runs->clear();
    auto sr = make();
    Tree tree(Element{sr});
    auto renderer = make_measuring_renderer();
    sr.layout(tree, *renderer, Limits::loose({300, 500}));
    sr.layout(tree, *renderer, Limits::loose({300, 500}));
    EXPECT_EQ(runs->size(), 1u);
    Node n = sr.layout(tree, *renderer, Limits::loose({300, 600}));
    EXPECT_EQ(runs->size(), 2u);
    EXPECT_EQ(n.size, (Size{300, 40}));

    // A message from inside reaches the application's queue.
    h.click(20, 20);
    EXPECT_EQ(h.take<Pressed>().size(), 1u);
}

}  // namespace

namespace {

// A fixed-size leaf that counts how often it is drawn.
struct DrawCounter final : Widget {
    std::shared_ptr<int> draws = std::make_shared<int>(0);
    Sizing size() const override { return {Length::fixed(100), Length::fixed(50)}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        return Node(limits.resolve(Length::fixed(100), Length::fixed(50), Size{100, 50}));
    }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override { ++*draws; }
};

}  // namespace

// A frame that redraws a few rectangles visits only the widgets that reach
// into them; a whole frame draws them all.
TEST(PartialFrame, SkipsWidgetsWhollyOutsideTheRedrawnRectangles) {
    Harness h({400, 300});
    DrawCounter left, right;
    auto left_draws = left.draws, right_draws = right.draws;
    h.build(row(Element(left), Space::with_width(Length::fixed(100)), Element(right)));  // right at x 200..300
    const auto draws = [&](std::optional<Rect> only) {
        *left_draws = *right_draws = 0;
        h.ui.draw(*h.renderer, DrawStyle{}, h.cursor, only);
        return std::pair{*left_draws, *right_draws};
    };
    EXPECT_EQ(draws(std::nullopt), std::pair(1, 1));
    EXPECT_EQ(draws(Rect{210, 10, 20, 20}), std::pair(0, 1));
    EXPECT_EQ(draws(Rect{90, 40, 120, 5}), std::pair(1, 1));   // reaches into both
    EXPECT_EQ(draws(Rect{120, 10, 50, 50}), std::pair(0, 0));  // only the space between
}

namespace {

// Notes the colour of each shape drawn; measures as `measure` does.
class ShapeNotes final : public Renderer {
public:
    explicit ShapeNotes(Renderer& measure) : measure_(measure) {}
    std::vector<Color> shapes;

    void fill_quad(const Quad&, Color) override {}
    void fill_text(const TextSpec&, const Rect&, Color, const Rect&) override {}
    void draw_image(const ImageHandle&, const Rect&, FilterMethod, float) override {}
    void draw_svg(const SvgHandle&, std::optional<Color>, const Rect&) override {}
    void fill_path(const Path&, Color color, FillRule) override { shapes.push_back(color); }
    void stroke_path(const Path&, const Stroke& stroke) override { shapes.push_back(stroke.color); }
    void draw_primitive(const std::shared_ptr<Primitive>&, const Rect&) override {}
    void push_clip(const Rect&) override {}
    void pop_clip() override {}
    void push_translation(Vector) override {}
    void pop_translation() override {}
    void push_rotation(Point, float) override {}
    void pop_rotation() override {}
    Size measure_text(const TextSpec& text, Size bounds) override { return measure_.measure_text(text, bounds); }
    float caret_x(const TextSpec& text, std::size_t index) override { return measure_.caret_x(text, index); }
    std::size_t hit_caret(const TextSpec& text, float x) override { return measure_.hit_caret(text, x); }

private:
    Renderer& measure_;
};

const Color kRed = Color::rgb(1, 0, 0), kGreen = Color::rgb(0, 1, 0), kBlue = Color::rgb(0, 0, 1);

// A red square at (10, 10), a green line 6 wide along y = 100 from x 100
// to 200, a blue square at (300, 200); the canvas sits 20 pixels down.
struct Shapes {
    struct State {};
    std::vector<Geometry> draw(const State&, Renderer&, const Rect& bounds, Cursor) const {
        Frame f(bounds.size());
        f.fill(Path::make_rectangle({10, 10}, {8, 8}), kRed);
        f.stroke(Path::line({100, 100}, {200, 100}), Stroke{kGreen, 6});
        f.fill(Path::make_rectangle({300, 200}, {8, 8}), kBlue);
        return {std::move(f).into_geometry()};
    }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

}  // namespace

// A frame that redraws a few rectangles of a canvas draws only the shapes
// that reach into them, a stroke counting its width.
TEST(PartialFrame, LeavesOutTheShapesOfACanvasWhollyOutsideTheRedrawnRectangles) {
    Harness h({400, 300});
    h.build(column(Space::with_height(Length::fixed(20)), canvas(Shapes{})));
    struct Case {
        std::optional<Rect> only;
        std::vector<Color> drawn;
    };
    const Case cases[] = {
        {std::nullopt, {kRed, kGreen, kBlue}},
        {Rect{12, 32, 2, 2}, {kRed}},
        // The line, at y = 120 in the window, reaches 3 pixels below.
        {Rect{150, 122, 10, 10}, {kGreen}},
        {Rect{150, 130, 10, 10}, {}},
        {Rect{0, 0, 400, 300}, {kRed, kGreen, kBlue}},
        {Rect{302, 210, 100, 100}, {kBlue}},
    };
    for (const Case& c : cases) {
        ShapeNotes notes(*h.renderer);
        h.ui.draw(notes, DrawStyle{}, h.cursor, c.only);
        EXPECT_EQ(notes.shapes, c.drawn) << (c.only ? c.only->y : -1);
    }
}

namespace {

// A fixed-size leaf that counts how often the tree is searched for its
// overlay; a click opens a 20 x 20 overlay at the window's corner.
struct OverlayOpener final : Widget {
    struct Counts {
        int searched = 0;
        int overlay_drawn = 0;
        bool open = false;
    };
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

    struct Popup final : Overlay {
        std::shared_ptr<Counts> counts;
        Node layout(Renderer&, Size) override { return Node(Size{20, 20}); }
        void draw(Renderer&, const DrawStyle&, Layout, Cursor) override { ++counts->overlay_drawn; }
    };

    Sizing size() const override { return {Length::fixed(100), Length::fixed(50)}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        return Node(limits.resolve(Length::fixed(100), Length::fixed(50), Size{100, 50}));
    }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override {}
    Status on_event(Tree&, const Event& event, Layout, Cursor, Renderer&, Shell&, const Rect&) override {
        if (!event_as<mouse::ButtonPressed>(event)) return Status::Ignored;
        counts->open = true;
        return Status::Captured;
    }
    std::unique_ptr<Overlay> overlay(Tree&, Layout, Renderer&, Vector) override {
        ++counts->searched;
        if (!counts->open) return nullptr;
        auto popup = std::make_unique<Popup>();
        popup->counts = counts;
        return popup;
    }
};

}  // namespace

// Frames that follow one another while nothing happens (an animation's)
// search the tree for overlays once, and a frame of several rectangles
// once for all of them; an event that opens an overlay has it drawn in the
// next frame.
TEST(PartialFrame, SearchesTheTreeForOverlaysOnlyAfterSomethingHappened) {
    Harness h({400, 300});
    OverlayOpener opener;
    const auto counts = opener.counts;
    h.build(row(Element(opener)));
    const std::vector<Rect> parts{{0, 0, 400, 4}, {0, 296, 400, 4}, {0, 4, 4, 292}};
    for (const Rect& part : parts) h.ui.draw(*h.renderer, DrawStyle{}, h.cursor, part);
    std::vector<Rect> begun;
    h.ui.draw_parts(*h.renderer, DrawStyle{}, h.cursor, parts, [&](const Rect& part) { begun.push_back(part); });
    EXPECT_EQ(begun, parts);
    EXPECT_EQ(counts->searched, 1);
    EXPECT_EQ(counts->overlay_drawn, 0);

    h.click(50, 25);
    const int searched = counts->searched;
    h.ui.draw_parts(*h.renderer, DrawStyle{}, h.cursor, parts, [](const Rect&) {});
    EXPECT_EQ(counts->searched, searched + 1);
    // Drawn in each of the frame's rectangles.
    EXPECT_EQ(counts->overlay_drawn, 3);
    // An overlay open is looked for again in every frame.
    h.ui.draw(*h.renderer, DrawStyle{}, h.cursor);
    EXPECT_EQ(counts->searched, searched + 2);
}

// A label and a button that fills the width: side by side where the width
// reaches the least wide width, else the button under the label; either way
// the button takes its presses, and the children are there to inspect
// before any layout.
TEST(BesideOrBelow, ChoosesTheArrangementByTheWidthOffered) {
    const auto make = [] {
        const Element label = Space(Length::fixed(100), Length::fixed(30));
        const Element control = button(text("A")).on_press(Pressed{}).width(Length::fill()).height(Length::fixed(20));
        return beside_or_below(row(label, control).spacing(4), column(label, control).spacing(2), 200);
    };
    EXPECT_EQ(make().child_elements().size(), 2u);
    struct Case {
        float width;
        Point control;  // where the button lands
        float height;   // of the whole
    };
    for (const Case c : {Case{300, {104, 0}, 30}, Case{200, {104, 0}, 30}, Case{150, {0, 32}, 52}}) {
        SCOPED_TRACE(c.width);
        Harness h({c.width, 400});
        h.build(column(make()));
        const Node& whole = h.ui.layout().children.at(0);
        ASSERT_EQ(whole.children.size(), 2u);
        EXPECT_EQ(whole.size.height, c.height);
        EXPECT_EQ(whole.children[1].position, c.control);
        EXPECT_EQ(whole.children[1].size.width, c.width - c.control.x);
        h.click(c.control.x + 5, c.control.y + 5);
        EXPECT_EQ(h.take<Pressed>().size(), 1u);
    }
}
