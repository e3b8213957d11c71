#include "harness.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

struct Pressed {
    int id;
};
struct Chosen {
    std::size_t index;
};

// Records what it sees and captures presses when asked to.
struct Log {
    std::vector<std::string> lines;
};
class Probe final : public Widget {
public:
    Probe(std::string name, Log& log, bool capture) : name_(std::move(name)), log_(&log), capture_(capture) {}
    Sizing size() const override { return {Length::fill(), Length::fill()}; }
    Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.max); }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override {}
    Status on_event(Tree&, const Event& e, Layout layout, Cursor cursor, Renderer&, Shell&, const Rect&) override {
        if (!is_button_press(e, MouseButton::Left)) return Status::Ignored;
        bool over = cursor.is_over(layout.bounds());
        log_->lines.push_back(name_ + (over ? ":over" : cursor.kind() == Cursor::Kind::Levitating ? ":levitating" : ":away"));
        return capture_ && over ? Status::Captured : Status::Ignored;
    }

private:
    std::string name_;
    Log* log_;
    bool capture_;
};

TEST(Events, StackRoutesTopMostFirstAndLowerLayersSeeTheCursorLevitate) {
    Log log;
    Harness h;
    h.build(stack(Probe("bottom", log, true), Probe("middle", log, false), Probe("top", log, true)));
    h.move(10, 10);
    EXPECT_EQ(h.press(), Status::Captured);
    // Every layer sees the press; below the capturing top layer the pointer levitates.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"top:over", "middle:levitating", "bottom:levitating"}));

    log.lines.clear();
    h.build(stack(Probe("bottom", log, true), Probe("top", log, false)));
    EXPECT_EQ(h.press(), Status::Captured);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"top:over", "bottom:over"}));
}

// A layer that shows a cursor of its own over its whole area and takes no event.
class CursorLayer final : public Widget {
public:
    Sizing size() const override { return {Length::fill(), Length::fill()}; }
    Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.max); }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override {}
    Interaction mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const override {
        return cursor.is_over(layout.bounds()) ? Interaction::Crosshair : Interaction::None;
    }
};

TEST(Events, APointerPassesThroughASeeThroughLayerOnly) {
    Log log;
    Harness h;
    // A plain layer showing its own cursor holds the pointer.
    h.build(stack(Probe("bottom", log, true), Element(CursorLayer{})));
    h.move(10, 10);
    h.press();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"bottom:levitating"}));
    EXPECT_EQ(h.ui.mouse_interaction(*h.renderer, h.cursor), Interaction::Crosshair);

    // See-through, it keeps its cursor and the layer below still gets the press.
    log.lines.clear();
    h.build(Stack().push(Probe("bottom", log, true)).push_see_through(CursorLayer{}));
    h.move(10, 10);
    EXPECT_EQ(h.press(), Status::Captured);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"bottom:over"}));
    EXPECT_EQ(h.ui.mouse_interaction(*h.renderer, h.cursor), Interaction::Crosshair);

    // A layer above the see-through one still covers both.
    log.lines.clear();
    h.build(Stack().push(Probe("bottom", log, true)).push_see_through(CursorLayer{}).push(Probe("top", log, true)));
    h.move(10, 10);
    h.press();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"top:over", "bottom:levitating"}));
}

TEST(Events, MouseAreaAboveButtonTakesThePress) {
    Harness h;
    auto view = [] {
        return stack(button(text("under")).on_press(Pressed{1}).width(Length::fill()).height(Length::fill()),
                     mouse_area(Space(Length::fill(), Length::fill())).on_press(Pressed{2}));
    };
    h.build(view());
    h.click(20, 20);
    auto got = h.take<Pressed>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 2);
}

TEST(Events, ButtonPublishesOnReleaseInsideOnlyWhenEnabled) {
    Harness h;
    h.build(column(button(text("A")).on_press(Pressed{1}).width(Length::fixed(100)).height(Length::fixed(30)),
                   button(text("B")).width(Length::fixed(100)).height(Length::fixed(30))));
    h.click(10, 10);
    EXPECT_EQ(h.take<Pressed>().size(), 1u);
    // Pressed inside, released outside: nothing.
    h.move(10, 10);
    h.press();
    h.move(300, 200);
    h.release();
    EXPECT_TRUE(h.take<Pressed>().empty());
    // Disabled button: no message and the press is not captured.
    h.move(10, 40);
    EXPECT_EQ(h.press(), Status::Ignored);
    h.release();
    EXPECT_TRUE(h.messages.empty());
}

TEST(Events, ViewsCanBeInspectedAsData) {
    Element view = column(text("Layers"), row(button(text("New Layer")).on_press(Pressed{7}),
                                              button(text("Delete")).on_press(Pressed{8})));
    const Button* b = find_button(view, "New Layer");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->message(), nullptr);
    EXPECT_EQ(b->message()->as<Pressed>()->id, 7);
    EXPECT_EQ(find_button(view, "Missing"), nullptr);
    EXPECT_EQ(text_content(view), "Layers New Layer Delete");
}

// ---- state kept across rebuilds ---------------------------------------------

struct Input {
    std::string value;
};

TEST(State, TextInputCursorAndSelectionSurviveRebuilds) {
    Harness h;
    std::string value = "hello world";
    auto view = [&] {
        return column(text("Name"), text_input("name", value).on_input([](std::string s) { return Input{s}; }));
    };
    h.build(view());
    h.click(5, 30);  // focus, caret near the start
    h.key(NamedKey::End);
    h.key(NamedKey::ArrowLeft, mesk::ui::test::shift());
    h.key(NamedKey::ArrowLeft, mesk::ui::test::shift());
    h.build(view());  // a rebuild from the unchanged state
    h.build(view());
    h.type("X");  // replaces the two selected characters
    auto got = h.take<Input>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, "hello worX");

    // A different widget at that position drops the state.
    h.build(column(text("Name"), text("not an input")));
    h.build(view());
    h.type("Y");
    EXPECT_TRUE(h.take<Input>().empty());  // no longer focused
}

TEST(State, ScrollOffsetSurvivesRebuilds) {
    Harness h({200, 100});
    auto view = [] {
        Column c;
        for (int i = 0; i < 20; ++i) c.push(button(text("row")).on_press(Pressed{i}).height(Length::fixed(20)));
        return scrollable(std::move(c)).height(Length::fixed(100)).width(Length::fixed(200));
    };
    h.build(view());
    h.move(50, 50);
    EXPECT_EQ(h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels, {0, -45}}), Status::Captured);
    h.build(view());
    h.click(20, 5);  // content y = 5 + 45 = 50: the third row
    auto got = h.take<Pressed>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 2);
    // The offset is clamped to the content: 20 rows x 20 - 100.
    h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -100}});
    h.build(view());
    h.click(20, 95);
    got = h.take<Pressed>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 19);
}

TEST(State, OpenPickListSurvivesRebuildAndChoosesFromItsMenu) {
    Harness h({300, 300});
    auto view = [] {
        return column(PickList({"Normal", "Multiply", "Screen"}, std::size_t{0}, [](std::size_t i) { return Chosen{i}; })
                          .width(Length::fixed(150)));
    };
    h.build(view());
    h.click(20, 10);
    h.build(view());
    ASSERT_TRUE(h.ui.tree().children[0].state_as<PickList::State>().is_open);
    float row_h = 16 * 1.3f + 10;
    float field_h = h.ui.layout().children[0].size.height;
    h.click(20, field_h + 1 + row_h * 2 + row_h / 2);  // the third option
    auto got = h.take<Chosen>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].index, 2u);
    EXPECT_FALSE(h.ui.tree().children[0].state_as<PickList::State>().is_open);

    // Keys move through an open menu and Enter chooses.
    h.click(20, 10);
    h.key(NamedKey::ArrowDown);  // starts at the selected option
    h.key(NamedKey::ArrowDown);
    h.key(NamedKey::Enter);
    got = h.take<Chosen>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].index, 1u);

    // A press elsewhere closes an open menu without choosing.
    h.click(20, 10);
    h.click(250, 250);
    EXPECT_TRUE(h.take<Chosen>().empty());
    EXPECT_FALSE(h.ui.tree().children[0].state_as<PickList::State>().is_open);
}

}  // namespace
