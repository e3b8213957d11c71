// Content that must fit the space it is given: the layout audit, elided
// texts, scroll areas that scroll only when their content is taller, and
// panes that clip and scroll their bodies.
#include "harness.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/pane_grid.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/tab_strip.hpp>
#include <mesk/ui/tooltip.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

Element fixed(float w, float h) { return Space(Length::fixed(w), Length::fixed(h)); }

std::vector<LayoutFault::Kind> kinds(const std::vector<LayoutFault>& faults) {
    std::vector<LayoutFault::Kind> out;
    for (const auto& f : faults) out.push_back(f.kind);
    return out;
}

std::vector<LayoutFault> audit(Element e, Size bounds) {
    Harness h(bounds);
    h.build(std::move(e));
    return audit_layout(h.ui.layout(), Rect::from({}, bounds));
}

using K = LayoutFault::Kind;

TEST(LayoutAudit, FindsWhatRunsOutOfItsSpace) {
    struct Case {
        const char* name;
        Element element;
        std::vector<K> expected;
    };
    Case cases[] = {
        {"fits", column(fixed(100, 20), text("Layers").size(13)).width(Length::fill()), {}},
        {"row wider than the frame", row(fixed(150, 20), fixed(150, 20)), {K::OutsideParent}},
        {"fixed box smaller than its content",
         container(fixed(50, 80)).width(Length::fixed(100)).height(Length::fixed(40)),
         {K::OutsideParent}},
        {"one long word in a narrow box", container(text("Unbreakablewordthatiswide").size(14)).width(Length::fixed(40)),
         {K::TextCut}},
        {"text too tall for a fixed row",
         row(text("Line one\nline two").size(14)).height(Length::fixed(10)),
         {K::TextCut}},
        {"scrolled rows run below the area",
         scrollable(column(fixed(100, 150), fixed(100, 150))).height(Length::fixed(100)),
         {}},
        {"scroll area squeezed to nothing",
         column(fixed(100, 195), scrollable(column(fixed(100, 300))).height(Length::fill())).height(Length::fill()),
         {K::Unreachable}},
        {"a stack's layers may cover each other's texts",
         stack(container(text("Below").size(14)).width(Length::fixed(100)), text("Above").size(14)),
         {}},
    };
    for (auto& c : cases) {
        auto faults = audit(c.element, {200, 200});
        EXPECT_EQ(kinds(faults), c.expected) << c.name << "\n" << describe(faults);
    }
}

TEST(LayoutAudit, TextRunsThatOverlapAreNamed) {
    // A text wider than its fixed box is drawn into its neighbour.
    Element e = row(container(text("OpenAI").size(14).wrapping(Wrapping::None)).width(Length::fixed(20)),
                    text("Claude").size(14));
    auto faults = audit(e, {300, 100});
    bool overlap = false;
    for (const auto& f : faults)
        if (f.kind == K::TextOverlap) {
            overlap = true;
            EXPECT_EQ(f.text, "OpenAI");
            EXPECT_EQ(f.other_text, "Claude");
        }
    EXPECT_TRUE(overlap) << describe(faults);
}

TEST(Elision, ACutTextEndsInAnEllipsisAndFitsItsBox) {
    static auto renderer = make_measuring_renderer();
    TextSpec spec;
    spec.content = "Brushes & Tips";
    spec.size = 14;
    const float whole = renderer->measure_text(spec, {Infinity, Infinity}).width;
    EXPECT_EQ(elide_to_width(*renderer, spec, whole + 1), "Brushes & Tips");
    const std::string cut = elide_to_width(*renderer, spec, whole * 0.6f);
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    EXPECT_NE(cut[cut.size() - 4], ' ');  // no blank before the ellipsis
    EXPECT_EQ(std::string("Brushes & Tips").rfind(cut.substr(0, cut.size() - 3), 0), 0u);
    EXPECT_EQ(elide_to_width(*renderer, spec, 1), "");

    // In a row, the elided text takes the room its neighbours leave.
    Harness h({120, 40});
    h.build(row(text("Brushes & Tips").size(14).elide().width(Length::fill()), fixed(60, 10)));
    const Node& label = h.ui.layout().children[0];
    EXPECT_LE(label.ink.width, 60.5f);
    EXPECT_TRUE(label.flags & ElidedText);
    EXPECT_TRUE(audit_layout(h.ui.layout(), {0, 0, 120, 40}).empty());
}

TEST(Elision, TheTooltipShowsTheWholeTextOnlyWhileItIsCut) {
    auto view = [](float width) {
        return container(Tooltip(text("Background copy").size(14).elide(), text("Background copy").size(12),
                                 TooltipPosition::Bottom)
                             .when_elided(true))
            .width(Length::fixed(width));
    };
    for (float width : {40.0f, 300.0f}) {
        Harness h({400, 200});
        h.build(view(width));
        h.move(5, 5);
        h.build(view(width));
        Renderer& r = *h.renderer;
        auto overlay = h.ui.root().widget().overlay(h.ui.tree(), Layout(h.ui.layout()), r, {});
        EXPECT_EQ(overlay != nullptr, width == 40.0f) << width;
    }
}

TEST(FittingScroll, FillsWhenItFitsAndScrollsOnlyWhenTaller) {
    // A list that fills what the header leaves, but keeps at least 60 px.
    auto view = [] {
        return scrollable(column(fixed(100, 50),
                                 scrollable(column(fixed(100, 400))).height(Length::fill()).min_height(60)))
            .fit(true)
            .width(Length::fill())
            .height(Length::fill());
    };
    {
        Harness h({200, 300});
        h.build(view());
        const Node& content = h.ui.layout().children[0];
        EXPECT_EQ(content.size.height, 300);                 // the list fills: nothing to scroll
        EXPECT_EQ(content.children[1].size.height, 250);
        h.move(50, 100);
        EXPECT_EQ(h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -1}}), Status::Captured);  // the inner list
        EXPECT_TRUE(audit_layout(h.ui.layout(), {0, 0, 200, 300}).empty());
    }
    {
        Harness h({200, 80});
        h.build(view());
        const Node& content = h.ui.layout().children[0];
        EXPECT_EQ(content.size.height, 110);  // header and the list's least height, reached by scrolling
        EXPECT_LE(content.size.width, 200 - 10.0f + 0.5f);  // beside the bar
        EXPECT_TRUE(audit_layout(h.ui.layout(), {0, 0, 200, 80}).empty()) << describe(audit_layout(h.ui.layout(), {0, 0, 200, 80}));
        h.move(50, 20);
        EXPECT_EQ(h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -1}}), Status::Captured);
    }
    {
        // Content that fits leaves the wheel to others.
        Harness h({200, 300});
        h.build(scrollable(column(fixed(100, 50))).fit(true).width(Length::fill()).height(Length::fill()));
        h.move(50, 20);
        EXPECT_EQ(h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -1}}), Status::Ignored);
    }
}

TEST(FittingScroll, WrappedTextGetsTheLinesItNeedsBesideTheBar) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    Harness h({120, 60});
    h.build(scrollable(column(text(words).size(14))).fit(true).width(Length::fill()).height(Length::fill()));
    auto faults = audit_layout(h.ui.layout(), {0, 0, 120, 60});
    EXPECT_TRUE(faults.empty()) << describe(faults);
    EXPECT_GT(h.ui.layout().children[0].size.height, 60);
}

TEST(FittingScroll, AnAreaAsTallAsItsContentTakesWhatItsColumnLeaves) {
    // A dialog card: a shrinking box around a title and a fitting area of
    // its content's height, in a row that centres it. In a low window the
    // area keeps within what the title leaves and scrolls; in a tall one it
    // is as tall as its content.
    auto view = [] {
        Element card = container(column(fixed(160, 30), scrollable(column(fixed(100, 400))).fit(true)))
                           .padding(Padding(1));
        return row(horizontal_space(), std::move(card), horizontal_space())
            .width(Length::fill())
            .height(Length::fill());
    };
    for (float height : {120.0f, 300.0f, 600.0f}) {
        Harness h({240, height});
        h.build(view());
        const Node& card = h.ui.layout().children[1];
        EXPECT_EQ(card.size.height, std::min(height, 432.0f)) << height;
        const auto faults = audit_layout(h.ui.layout(), Rect::from({}, {240, height}));
        EXPECT_TRUE(faults.empty()) << height << ":\n" << describe(faults);
        h.move(120, 60);
        EXPECT_EQ(h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -1}}),
                  height < 432.0f ? Status::Captured : Status::Ignored)
            << height;
    }
}

TEST(PaneGridFitting, APaneClipsScrollsAndEndsItsTitleBeforeItsControls) {
    PaneGridState<int> panes(1);
    auto view = [&] {
        return pane_grid(panes, [](PaneId, int, bool) {
            PaneContent c;
            c.body = column(fixed(80, 100), fixed(80, 100), fixed(80, 100));
            c.title_bar = PaneTitleBar{text("A rather long pane title").size(14).elide(), fixed(40, 20), fixed(20, 20),
                                       Padding(2, 8), {}};
            return c;
        });
    };
    Harness h({150, 120});
    h.build(view());
    const Node& grid = h.ui.layout();
    auto faults = audit_layout(grid, {0, 0, 150, 120});
    EXPECT_TRUE(faults.empty()) << describe(faults);
    const Node& title = grid.children[0].children[0];
    const Rect text = title.children[0].bounds();
    const Rect controls = title.children[1].bounds();
    EXPECT_LE(text.right(), controls.x + 0.5f);
    EXPECT_TRUE(title.children[0].flags & ElidedText);
    const Node& body = grid.children[0].children[1];
    EXPECT_TRUE(body.flags & ScrollsChildren);
    EXPECT_EQ(body.children[0].size.height, 300);
}

}  // namespace

namespace {

struct Picked {
    std::size_t index;
};

// Tabs of a document strip: an elided label beside a fixed close mark.
Element tab(const std::string& name, std::size_t i) {
    return button(row(text(name).size(14).elide(), fixed(14, 14)).spacing(4)).padding(Padding(4, 8)).on_press(Picked{i});
}

Element strip(std::size_t count, std::size_t active, const std::string& stem = "Untitled document ") {
    std::vector<Element> tabs;
    for (std::size_t i = 0; i < count; ++i) tabs.push_back(tab(stem + std::to_string(i + 1), i));
    return TabStrip(std::move(tabs), active, button(text("+").size(12)).padding(Padding(4, 8)))
        .min_tab_width(90)
        .arrow_width(18);
}

Rect tab_rect(const Harness& h, std::size_t i) {
    return Layout(h.ui.layout()).child(0).child(i).bounds();
}

TEST(TabStripFitting, TabsShrinkThenScrollAndKeepTheActiveOneInView) {
    {
        // Two tabs fit at their own widths.
        Harness h({900, 40});
        h.build(strip(2, 0));
        EXPECT_FALSE(TabStrip::scrolls(Layout(h.ui.layout())));
        EXPECT_TRUE(audit_layout(h.ui.layout(), {0, 0, 900, 40}).empty());
    }
    {
        // Five tabs share 600 px: each shrinks, its label elides, nothing scrolls.
        Harness h({600, 40});
        h.build(strip(5, 4));
        Layout l(h.ui.layout());
        EXPECT_FALSE(TabStrip::scrolls(l));
        for (std::size_t i = 0; i < 5; ++i) EXPECT_GE(tab_rect(h, i).width, 90 - 0.5f);
        auto faults = audit_layout(h.ui.layout(), {0, 0, 600, 40});
        EXPECT_TRUE(faults.empty()) << describe(faults);
    }
    {
        // Eight tabs at their least width do not fit 400 px: the strip
        // scrolls, and the last (active) tab is in view with its close mark.
        Harness h({400, 40});
        h.build(strip(8, 7));
        Layout l(h.ui.layout());
        ASSERT_TRUE(TabStrip::scrolls(l));
        const Rect view = TabStrip::tab_viewport(l);
        const Rect active = tab_rect(h, 7);
        EXPECT_GE(active.x, view.x - 0.5f);
        EXPECT_LE(active.right(), view.right() + 0.5f);
        auto faults = audit_layout(h.ui.layout(), {0, 0, 400, 40});
        EXPECT_TRUE(faults.empty()) << describe(faults);
        // A click on the active tab reaches it; a click on the left arrow
        // scrolls, and the first tab comes into view after enough of them.
        h.click(active.center().x - 10, active.center().y);
        auto picked = h.take<Picked>();
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked[0].index, 7u);
        for (int i = 0; i < 20; ++i) h.click(5, 20);
        EXPECT_NEAR(tab_rect(h, 0).x, view.x, 0.5f);
        EXPECT_TRUE(h.take<Picked>().empty());
        // The wheel scrolls back towards the end.
        h.move(200, 20);
        h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines, {0, -3}});
        EXPECT_LT(tab_rect(h, 0).x, view.x);
    }
    {
        // Choosing another tab scrolls it into view.
        Harness h({400, 40});
        h.build(strip(8, 7));
        h.build(strip(8, 0));
        EXPECT_NEAR(tab_rect(h, 0).x, TabStrip::tab_viewport(Layout(h.ui.layout())).x, 0.5f);
    }
}

}  // namespace
