// The settings file of a fixed editor state, byte for byte: how the controls
// store their values, how the dock is captured and how the file is written
// must all stay as they are, or settings written by one build would read
// differently in the next.
#include "dock/dock_test_support.hpp"
#include "settings/settings_test_support.hpp"
#include "test_support.hpp"

#include "messages/brushes.hpp"
#include "messages/clone.hpp"
#include "messages/dock.hpp"
#include "messages/dock_profiles.hpp"
#include "messages/preferences.hpp"
#include "messages/tool_settings.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

const std::filesystem::path& golden_path() {
    static const std::filesystem::path path = settings_data_dir() / "fixed_state_settings.json";
    return path;
}

// Non-default values in several controls of the tool settings, the brush,
// the preferences and the dock, each set the way the user sets it.
void drive_fixed_state(App& app) {
    app.update(msg::WindowResized{1280, 800});
    app.update(msg::SetToolSize{37.0f});
    app.update(msg::SetBrushOpacity{0.25f});
    app.update(msg::SetBrushHardness{0.625f});
    app.update(msg::SetCloneSize{123.0f});
    app.update(msg::SetRecolorSize{77.5f});
    app.update(msg::SetRedEyeSize{45.0f});
    app.update(msg::SetSpotSize{300.0f});
    app.update(msg::SetUiFontSize{16.0f});
    app.update(msg::SetCanvasBg{2});
    app.update(msg::SelectThemePreset{5});
    app.update(msg::DockClosePane{pane_of(app.dock, PanelId::ColorPicker)});
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Brushes)});
    app.update(msg::DockAutoHideFloating{PanelId::Brushes});
    app.update(msg::DockSplitDragged{app.dock.grid.layout().root().split, 0.25f});
    app.update(msg::DockEndDrags{});
    app.update(msg::SaveDockProfile{"Paint"});
}

using WrittenSettings = ScratchHome;

}  // namespace

TEST_F(WrittenSettings, FixedStateWritesTheStoredBytes) {
    App app = boot();
    drive_fixed_state(app);
    const std::string written = read_file_text(settings_file());
    ASSERT_NE(written, "<missing>");
    const std::string golden = read_file_text(golden_path());
    ASSERT_NE(golden, "<missing>") << golden_path();
    EXPECT_EQ(written, golden);
}

TEST_F(WrittenSettings, StoredBytesLoadAndWriteBackUnchanged) {
    const std::string golden = read_file_text(golden_path());
    ASSERT_NE(golden, "<missing>") << golden_path();

    // Through the loader alone.
    const LoadedSettings loaded = load_settings_from(golden_path());
    ASSERT_FALSE(loaded.warning) << *loaded.warning;
    const std::filesystem::path copy = home_ / "copy.json";
    ASSERT_TRUE(save_settings_to(loaded.settings, copy));
    EXPECT_EQ(read_file_text(copy), golden);

    // Through a running editor, which takes the tools and the dock from the
    // file and writes them back from its live state.
    write_file_text(settings_file(), golden);
    App app = boot();
    app.update(msg::WindowResized{1280, 800});
    app.persist_dock_layout();
    EXPECT_EQ(read_file_text(settings_file()), golden);
}
