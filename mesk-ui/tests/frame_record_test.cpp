// What a new frame must draw again over the one on screen.
#include "../src/frame_record.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/shader.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace mesk::ui;

namespace {

// Both the layout and the recording use this size, so the recorded areas and the test points below
// share one coordinate space.
constexpr Size kWindow{400, 300};

// A primitive that says whether it draws the picture of the one before;
// an animated one never draws quite the same, only the same still picture.
class Picture final : public Primitive {
public:
    explicit Picture(int picture, bool animated = false) : picture_(picture), animated_(animated) {}
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget&, PrimitiveStorage&, const Rect&) override {}
    // An animated picture answers false here even for its own number, so only the still comparison
    // can match it with an earlier one.
    bool same_picture(const Primitive& drawn) const override { return !animated_ && same_still_picture(drawn); }
    bool same_still_picture(const Primitive& drawn) const override {
        // A primitive of another type gives null here and so counts as a different picture.
        const auto* before = dynamic_cast<const Picture*>(&drawn);
        return before && before->picture_ == picture_;
    }

private:
    int picture_;
    bool animated_;
};

// Hands the primitive it was given to each draw, so the test decides through Look whether two
// frames share one object, or hold two with equal or different numbers.
struct PictureProgram {
    std::shared_ptr<Primitive> primitive;
    struct State {};
    std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const { return primitive; }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

// What a window looks like: a box at the top left, a status text at the
// bottom, and a picture in the middle.
struct Look {
    Color box = Color::rgb(1, 0, 0);
    float box_x = 10;
    std::string status = "Working… 41%";
    // Each Look built from scratch gets its own Picture, while a copied Look shares the pointer.
    std::shared_ptr<Primitive> picture = std::make_shared<Picture>(1);
    Color background = Color::rgb(0.1f, 0.1f, 0.1f);
};

Element view_of(const Look& look) {
    Element box =
        container(Space(Length::fixed(60), Length::fixed(40))).style(BoxStyle{std::nullopt, look.box, {}, {}});
    // The fixed height of 60 keeps the picture and the status text in place when box_x changes;
    // the top padding of 10 puts the box at y 10..50.
    return column(container(std::move(box)).padding(Padding(10, 0, 0, look.box_x)).height(Length::fixed(60)),
                  shader(PictureProgram{look.picture}).width(Length::fixed(200)).height(Length::fixed(150)),
                  container(text(look.status).size(12)).padding(Padding(40, 0, 0, 250)));
}

// Lays the look out in a new interface and draws it into a recorder instead of onto a surface. Two
// records therefore differ only by their Look, with no widget state carried over.
FrameRecord record(const Look& look) {
    auto measure = make_measuring_renderer();
    UserInterface ui(kWindow);
    ui.rebuild(view_of(look), *measure);
    RecordingRenderer recorder(*measure, kWindow);
    ui.draw(recorder, DrawStyle{}, Cursor::unavailable());
    // The items are moved out of the recorder, so the record outlives the interface and renderers
    // that end here.
    return FrameRecord{kWindow, look.background, DrawStyle{}.text_color, std::move(recorder).take()};
}

// With no areas this is false for any point, which is what the cases that change nothing rely on.
bool covers(const std::vector<Rect>& areas, Point p) {
    return std::ranges::any_of(areas, [&](const Rect& r) { return r.contains(p); });
}

// The box is at (x..x+60, 10..50), the picture at (0..200, 60..210), the
// status text from (250, 250).
const Point kBox{40, 30}, kPicture{100, 140}, kStatus{270, 256}, kEmpty{350, 100};

TEST(FrameRecord, ANewFrameDrawsAgainOnlyWhatChangedAndWhereItWas) {
    struct Case {
        const char* name;
        std::function<void(Look&)> change;
        // Points that some changed area must contain, and points that none may contain. A moved
        // box lists both its old and its new place, since the old one has to be painted over.
        std::vector<Point> drawn, kept;
    };
    const std::vector<Case> cases{
        {"nothing", [](Look&) {}, {}, {kBox, kPicture, kStatus, kEmpty}},
        {"a new status text", [](Look& l) { l.status = "Working… 42%"; }, {kStatus}, {kBox, kPicture, kEmpty}},
        {"a longer status text",
         [](Look& l) { l.status = "Working… 42% (2 of 3 layers)"; },
         {kStatus, Point{380, 256}},
         {kBox, kPicture, kEmpty}},
        {"a box of another colour", [](Look& l) { l.box = Color::rgb(0, 1, 0); }, {kBox}, {kPicture, kStatus, kEmpty}},
        {"a box moved", [](Look& l) { l.box_x = 300; }, {kBox, Point{330, 30}}, {kPicture, kStatus, kEmpty}},
        {"a primitive with the same picture",
         [](Look& l) { l.picture = std::make_shared<Picture>(1); },
         {},
         {kBox, kPicture, kStatus, kEmpty}},
        {"a primitive with another picture",
         [](Look& l) { l.picture = std::make_shared<Picture>(2); },
         {kPicture},
         {kBox, kStatus, kEmpty}},
        {"an animated primitive with the same still picture",
         [](Look& l) { l.picture = std::make_shared<Picture>(1, true); },
         {},
         {kBox, kPicture, kStatus, kEmpty}},
    };
    const Look look;
    const FrameRecord before = record(look);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look next = look;
        next.picture = look.picture;
        c.change(next);
        const auto areas = changed_areas(before, record(next));
        // No value means the whole window is drawn again; an empty list means nothing is. The
        // check must stop the test, as the list is dereferenced below.
        ASSERT_TRUE(areas.has_value());
        for (Point p : c.drawn) EXPECT_TRUE(covers(*areas, p)) << p.x << "," << p.y;
        for (Point p : c.kept) EXPECT_FALSE(covers(*areas, p)) << p.x << "," << p.y;
    }
}

TEST(FrameRecord, AnotherBackgroundOrSizeOrOrderDrawsTheWholeWindow) {
    const Look look;
    const FrameRecord before = record(look);
    Look dark = look;
    dark.background = Color::rgb(0, 0, 0);
    EXPECT_FALSE(changed_areas(before, record(dark)).has_value());
    FrameRecord larger = before;
    // The items stay identical, so only the size can cause the full redraw.
    larger.window = Size{500, 300};
    EXPECT_FALSE(changed_areas(before, larger).has_value());
    // The same items drawn in another order overlap the other way round.
    FrameRecord swapped = before;
    // With a single item, front and back would be the same and the swap would change nothing.
    ASSERT_GE(swapped.items.size(), 2u);
    std::swap(swapped.items.front(), swapped.items.back());
    EXPECT_FALSE(changed_areas(before, swapped).has_value());
}

// A clip keeps an item's area to what shows of it; a translation moves it.
TEST(FrameRecord, AreasAreInWindowCoordinatesWithinTheClip) {
    auto measure = make_measuring_renderer();
    RecordingRenderer recorder(*measure, kWindow);
    recorder.push_translation(Vector{100, 50});
    // The clip is set under the translation, so in the window it spans x 100..150 and y 50..100.
    recorder.push_clip(Rect{0, 0, 50, 50});
    recorder.fill_quad(Quad{Rect{10, 10, 200, 20}, {}, {}}, Color::rgb(1, 1, 1));
    recorder.pop_clip();
    // The translation still applies and puts this quad at (-400, -450), wholly outside the window,
    // so it leaves no item.
    recorder.fill_quad(Quad{Rect{-500, -500, 10, 10}, {}, {}}, Color::rgb(1, 1, 1));  // off the window
    recorder.pop_translation();
    const std::vector<DrawnItem> items = std::move(recorder).take();
    ASSERT_EQ(items.size(), 1u);
    // The first quad lands at x 110..310, y 60..80. Its area is one pixel wider on each side,
    // giving 109 and 59 and a height of 22, but the clip ends it at x 150, so the width is 41.
    EXPECT_EQ(items[0].area, (Rect{109, 59, 41, 22}));
}

}  // namespace
