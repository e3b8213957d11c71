// A small file that declares a huge canvas, opened the way File > Open opens
// it (the reader, the engine's open, the window's document): past the memory
// budget it is refused with its sizes, touching nothing of what it declares,
// and the open documents stay as they were.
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

TEST(HostileOpen, AnOpenPastTheBudgetIsRefusedWithItsSizes) {
    App app = test::boot();
    const std::size_t documents = app.documents.size();
    const std::string before = app.active_tab().name;
    {
        const BudgetRoom room(64 * kMiB);
        ASSERT_TRUE(mesk::resident_memory::start());
        open_file(app, hostile_file("hostile-empty-layer-20000.psd"));
        EXPECT_LT(mesk::resident_memory::peak_growth(), 100 * kMiB);
    }
    EXPECT_EQ(app.documents.size(), documents);
    EXPECT_EQ(app.active_tab().name, before);
    ASSERT_TRUE(app.status_message);
    const std::string& text = app.status_message->text;
    EXPECT_TRUE(text.starts_with("Could not open hostile-empty-layer-20000.psd: ")) << text;
    // The sizes: what the picture needs and what may be had.
    EXPECT_NE(text.find("20000 × 20000 pixels need "), std::string::npos) << text;
}

}  // namespace
