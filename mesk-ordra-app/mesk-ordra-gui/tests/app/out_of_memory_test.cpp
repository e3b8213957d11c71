// Memory that runs out while the work is under way (the budget let it start):
// an open or a filter in a child process whose address space is capped. The
// window says so, and the documents, their histories and their marks stay as
// they were.
#include "dispatch_fixture.hpp"
#include "filter_param.hpp"
#include "finish_work.hpp"
#include "sanitizer.hpp"

#include <mesk/support/memory.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

// What the child checks and how it ends.
struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    // Left for the step after the cap, beyond what is in use when it is set.
    std::uint64_t room;
    std::function<void(App&)> step;
    std::string_view said;
};

fs::path hostile_file(const char* name) {
    return (fs::path(MESK_TEST_DATA_DIR) / "../../../../mesk-engine-api/fuzz/corpus" / name).lexically_normal();
}

void open_file(App& app, const fs::path& path) {
    ui::Task dialog = app.update(msg::ShowOpenDialog{});
    auto answer = ui::answer_file_dialog(dialog, path);
    if (answer) test::finish_work(app, app.update(std::move(*answer)));
}

// Exits 0 when the step left every document as it was and the window said why.
[[noreturn]] void run_capped(const Case& c) {
    App app = test::app_with_canvas(c.width, c.height);
    app.active_tab().mark_saved();
    const std::size_t documents = app.documents.size();
    const auto pixels = app.active_tab().engine.document.layers.at(0).pixels;
    const std::size_t history = app.active_tab().engine.document.history.size();
    // The budget lets the work start: only the machine says no.
    mesk::memory::Account::process().set_limit(std::uint64_t{1} << 50);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + c.room;
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    c.step(app);
    const DocumentTab& tab = app.active_tab();
    const bool kept = app.documents.size() == documents && tab.engine.document.layers.size() == 1 &&
                      tab.engine.document.layers[0].pixels == pixels &&
                      tab.engine.document.history.size() == history && !tab.unsaved();
    const bool told = app.status_message && app.status_message->warning &&
                      app.status_message->text.find(c.said) != std::string::npos;
    std::_Exit(kept && told ? 0 : 1);
}

TEST(OutOfMemory, AnOpenOrAFilterThatRunsOutIsShownAndChangesNothing) {
    if (mesk::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's own allocator ends the process at the cap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Case cases[] = {
        // 132 bytes declaring 20000 x 20000 pixels: 1.6 GB that are not there.
        {"open", 64, 48, std::uint64_t{256} << 20,
         [](App& app) { open_file(app, hostile_file("hostile-empty-layer-20000.psd")); }, "not enough memory"},
        // A blur of 2048 x 2048 pixels needs copies of the 16 MiB layer.
        {"filter", 2048, 2048, std::uint64_t{4} << 20,
         [](App& app) {
             app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
             app.update(msg::SetFilterPreview{false});
             app.update(test::param("radius", 8));
             test::finish_work(app, app.update(msg::ApplyFilter{}));
         },
         "Not enough memory"},
    };
    for (const Case& c : cases) EXPECT_EXIT(run_capped(c), ::testing::ExitedWithCode(0), "") << c.name;
}

}  // namespace
