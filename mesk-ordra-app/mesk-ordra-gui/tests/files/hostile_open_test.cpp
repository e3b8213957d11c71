// Small files that declare huge canvases, opened the way File > Open opens
// them (the reader, the engine's open, the window's document and its first
// composite): each costs what its pixels hold, not what it declares, or is
// refused with its sizes while nothing else is harmed.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"
#include "resident_memory.hpp"

#include <mesk/support/memory.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <filesystem>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// The generated files the engine's open fuzz target is seeded with.
fs::path hostile_file(const char* name) {
    return (fs::path(MESK_TEST_DATA_DIR) / "../../../../mesk-engine-api/fuzz/corpus" / name).lexically_normal();
}

void open_file(App& app, const fs::path& path) {
    ui::Task dialog = app.update(msg::ShowOpenDialog{});
    auto answer = ui::answer_file_dialog(dialog, path);
    ASSERT_TRUE(answer);
    test::finish_work(app, app.update(std::move(*answer)));
}

// Sets the process's memory budget to what is resident now plus `room`, and
// back to what it was when it goes.
struct BudgetRoom {
    explicit BudgetRoom(std::uint64_t room) { account.set_limit(mesk::memory::resident_bytes() + room); }
    ~BudgetRoom() { account.set_limit(before); }
    mesk::memory::Account& account = mesk::memory::Account::process();
    std::uint64_t before = account.limit();
};

TEST(HostileOpen, HugeDeclaredCanvasesOpenAtTheCostOfWhatTheyDraw) {
    const struct {
        const char* name;
        std::uint32_t side;
        std::size_t layers;
    } cases[] = {
        {"hostile-empty-layer-20000.psd", 20000, 1},
        {"hostile-empty-paint-layer-20000.kra", 20000, 1},
        {"hostile-rect-shape-on-16000.kra", 16000, 1},
        {"hostile-eleven-empty-8192.kra", 8192, 11},
    };
    for (const auto& c : cases) {
        const fs::path path = hostile_file(c.name);
        ASSERT_TRUE(fs::exists(path)) << path;
        App app = test::boot();
        const std::size_t documents = app.documents.size();
        // The readers book what the layers hold, not the canvas they declare
        // (1.5 GiB a layer on 20000²).
        const BudgetRoom room(256 * kMiB);
        ASSERT_TRUE(mesk::resident_memory::start());
        open_file(app, path);
        app.active_tab().render_composite_region();
        const std::int64_t touched = mesk::resident_memory::peak_growth();
        ASSERT_EQ(app.documents.size(), documents + 1)
            << c.name << ": " << (app.status_message ? app.status_message->text : "no message");
        const auto& doc = app.active_tab().engine.document;
        EXPECT_EQ(doc.width, c.side) << c.name;
        EXPECT_EQ(doc.layers.size(), c.layers) << c.name;
        EXPECT_EQ(app.active_tab().composite_pixels->size(), std::size_t{c.side} * c.side * 4) << c.name;
        EXPECT_LT(touched, 100 * kMiB) << c.name;
    }
}

TEST(HostileOpen, AnOpenPastTheBudgetIsRefusedWithItsSizes) {
    App app = test::boot();
    const std::size_t documents = app.documents.size();
    const std::string before = app.active_tab().name;
    {
        const BudgetRoom room(64 * kMiB);
        ASSERT_TRUE(mesk::resident_memory::start());
        open_file(app, hostile_file("hostile-one-colour-7432x9222.webp"));
        EXPECT_LT(mesk::resident_memory::peak_growth(), 100 * kMiB);
    }
    EXPECT_EQ(app.documents.size(), documents);
    EXPECT_EQ(app.active_tab().name, before);
    ASSERT_TRUE(app.status_message);
    const std::string& text = app.status_message->text;
    EXPECT_TRUE(text.starts_with("Could not open hostile-one-colour-7432x9222.webp: ")) << text;
    // The sizes: what the picture needs and what may be had.
    EXPECT_NE(text.find("7432 × 9222 pixels need 261 MiB"), std::string::npos) << text;
}

}  // namespace
