// Building, laying out, diffing and painting a 2000-element view, and the
// whole frame after a pointer move (event, update-free rebuild, paint).
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/tooltip.hpp>
#include <mesk/ui/user_interface.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace mesk::ui;

namespace {

// Runs during static initialisation, so the platform is set before main and before any benchmark
// makes a renderer or surface. The last argument 0 leaves a QT_QPA_PLATFORM already in the
// environment as it is, so a run can still pick another platform.
const int kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0); }();

// The message each row's button carries when pressed. The benchmarks send pointer moves only, so
// it adds to the cost of building a row but is not acted on.
struct Select {
    int row;
};

constexpr int kRows = 250;  // 8 elements a row: 2000 elements

// No row has index -1, so passing it gives a view with no row lit; any index from 0 to kRows - 1
// changes just that row's background.
Element build_view(int hovered_row) {
    Column rows;
    for (int i = 0; i < kRows; ++i) {
        bool hot = i == hovered_row;
        Color bg = hot ? Color::rgb(0.22f, 0.22f, 0.22f) : Color::rgb(0.15f, 0.15f, 0.15f);
        // The style callback takes bg by copy because the element outlives this pass of the loop.
        rows.push(container(row(Space(Length::fixed(16), Length::fixed(16)),
                                text("Layer " + std::to_string(i)).size(13.0f),
                                horizontal_space(),
                                tooltip(button(text("x").size(12.0f)).on_press(Select{i}).padding(Padding(2, 6)),
                                        text("Delete layer").size(12.0f), TooltipPosition::Bottom)
                                    .gap(14)
                                    .padding(7))
                               .spacing(6)
                               .align_y(Alignment::Center))
                     .padding(Padding(4, 8))
                     .width(Length::fill())
                     .style([bg] { return BoxStyle{std::nullopt, bg, {}, {}}; }));
    }
    // Each row is at least 24 pixels high (the 16-pixel space plus 4 of padding above and below),
    // so 250 rows far exceed the 800-pixel surface and most of them lie outside the visible part.
    return scrollable(std::move(rows).spacing(1)).width(Length::fill()).height(Length::fill());
}

// The same 2000 elements all on screen: five columns of 50 rows.
Element build_grid_view(int hovered_row) {
    Row columns;
    for (int c = 0; c < 5; ++c) {
        Column rows;
        for (int r = 0; r < kRows / 5; ++r) {
            // Numbered down each column, then on to the next: column 2, row 7 is 2 * 50 + 7 = 107.
            int i = c * (kRows / 5) + r;
            Color bg = i == hovered_row ? Color::rgb(0.22f, 0.22f, 0.22f) : Color::rgb(0.15f, 0.15f, 0.15f);
            // The fixed height keeps a whole column on screen: 50 rows of 15 pixels and 49 gaps of
            // 1 make 799 of the surface's 800. The pointer benchmark below relies on the resulting
            // step of 16.
            rows.push(container(row(Space(Length::fixed(10), Length::fixed(10)), text("Layer " + std::to_string(i)).size(11.0f),
                                    horizontal_space(),
                                    tooltip(button(text("x").size(10.0f)).on_press(Select{i}).padding(Padding(0, 4)),
                                            text("Delete layer").size(12.0f), TooltipPosition::Bottom))
                                    .spacing(4)
                                    .align_y(Alignment::Center))
                          .height(Length::fixed(15))
                          .width(Length::fill())
                          .style([bg] { return BoxStyle{std::nullopt, bg, {}, {}}; }));
        }
        columns.push(std::move(rows).spacing(1).width(Length::fill()));
    }
    return std::move(columns).spacing(4);
}

// The temporary view dies within each pass, so its destruction is timed along with the building.
// The elements are counted after the loop, outside the timing.
void BM_BuildView(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(build_view(-1));
    std::size_t n = 0;
    walk(build_view(-1), [&](const Element&) { ++n; });
    state.counters["elements"] = static_cast<double>(n);
}
BENCHMARK(BM_BuildView)->Unit(benchmark::kMicrosecond);

void BM_LayoutFromScratch(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    Element view = build_view(-1);
    for (auto _ : state) {
        // A new interface each pass leaves no earlier tree to diff against. The view is built
        // once, before the loop, so building it is not timed.
        UserInterface ui({1280, 800});
        ui.rebuild(view, *renderer);
        benchmark::DoNotOptimize(ui.layout());
    }
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMicrosecond);

void BM_DiffAndLayout(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    UserInterface ui({1280, 800});
    ui.rebuild(build_view(-1), *renderer);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each view lights the row after the last one, so consecutive views differ in two rows:
        // the one going dark and the one lighting up. Building stays outside the timing.
        Element view = build_view(i++ % kRows);
        state.ResumeTiming();
        ui.rebuild(std::move(view), *renderer);
    }
}
BENCHMARK(BM_DiffAndLayout)->Unit(benchmark::kMicrosecond);

// The tree is laid out once and never changes in the loop, so only drawing is timed.
void BM_Paint(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    UserInterface ui({1280, 800});
    ui.rebuild(build_view(3), *renderer);
    OffscreenSurface surface({1280, 800});
    for (auto _ : state) surface.draw(ui, Cursor::at({600, 50}), Color::Black);
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

// One frame after a pointer move: the event reaches every widget, the view is
// built again (the hovered row changes), diffed, laid out and painted.
void BM_FrameAfterPointerMove(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    MemoryClipboard clipboard;
    UserInterface ui({1280, 800});
    ui.rebuild(build_view(-1), *renderer);
    OffscreenSurface surface({1280, 800});
    std::vector<Msg> out;
    int i = 0;
    for (auto _ : state) {
        // Steps through 30 rows, taking a row as 25 pixels: y runs from 10 to 735, inside the
        // surface, and y / 25 gives the row back, as in 185 / 25 = 7. The offset of 10 keeps y off
        // the row edges.
        float y = static_cast<float>(i++ % 30) * 25 + 10;
        Cursor cursor = Cursor::at({600, y});
        // The event goes to the tree of the previous rebuild, which is why one is done before the
        // loop.
        ui.update(Event{mouse::Event{mouse::CursorMoved{{600, y}}}}, cursor, *renderer, clipboard, out);
        // The hovered row comes straight from y; the messages in out are not read.
        ui.rebuild(build_view(static_cast<int>(y / 25)), *renderer);
        surface.draw(ui, cursor, Color::Black);
    }
}
BENCHMARK(BM_FrameAfterPointerMove)->Unit(benchmark::kMillisecond);

// The same without the paint: what a pointer move costs before drawing.
void BM_RebuildAfterPointerMove(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    MemoryClipboard clipboard;
    UserInterface ui({1280, 800});
    ui.rebuild(build_view(-1), *renderer);
    std::vector<Msg> out;
    int i = 0;
    for (auto _ : state) {
        // Same pointer path as BM_FrameAfterPointerMove, so the difference between the two results
        // is roughly the paint.
        float y = static_cast<float>(i++ % 30) * 25 + 10;
        Cursor cursor = Cursor::at({600, y});
        ui.update(Event{mouse::Event{mouse::CursorMoved{{600, y}}}}, cursor, *renderer, clipboard, out);
        ui.rebuild(build_view(static_cast<int>(y / 25)), *renderer);
    }
}
BENCHMARK(BM_RebuildAfterPointerMove)->Unit(benchmark::kMicrosecond);

void BM_PaintAllVisible(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    UserInterface ui({1280, 800});
    ui.rebuild(build_grid_view(3), *renderer);
    OffscreenSurface surface({1280, 800});
    for (auto _ : state) surface.draw(ui, Cursor::at({600, 50}), Color::Black);
}
BENCHMARK(BM_PaintAllVisible)->Unit(benchmark::kMillisecond);

void BM_FrameAfterPointerMoveAllVisible(benchmark::State& state) {
    auto renderer = make_measuring_renderer();
    MemoryClipboard clipboard;
    UserInterface ui({1280, 800});
    ui.rebuild(build_grid_view(-1), *renderer);
    OffscreenSurface surface({1280, 800});
    std::vector<Msg> out;
    int i = 0;
    for (auto _ : state) {
        // Rows are 16 pixels apart here, so y runs from 5 to 789 and y / 16 gives 0 to 49. Those
        // are the first column's indices, and x = 100 lies in that column, since five equal
        // columns with 4-pixel gaps are about 252 wide.
        float y = static_cast<float>(i++ % 50) * 16 + 5;
        Cursor cursor = Cursor::at({100, y});
        ui.update(Event{mouse::Event{mouse::CursorMoved{{100, y}}}}, cursor, *renderer, clipboard, out);
        ui.rebuild(build_grid_view(static_cast<int>(y / 16)), *renderer);
        surface.draw(ui, cursor, Color::Black);
    }
}
BENCHMARK(BM_FrameAfterPointerMoveAllVisible)->Unit(benchmark::kMillisecond);

}  // namespace
