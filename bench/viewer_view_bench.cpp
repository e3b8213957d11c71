// The viewer screen, rebuilt on every frame while the viewer is open: a
// folder of 500 pictures whose thumbnails are all decoded, in the Browse
// layout, with the folder tree's known folders expanded (each build lists
// every node it shows). The picture handles are shared, not copied.
#include "theme/theme_palette.hpp"
#include "viewer/view.hpp"
#include "viewer/viewer_state.hpp"

#include <mesk/ui/widget.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

// A home whose five user folders hold twelve sub-folders each, two of
// them with sub-folders of their own.
fs::path make_home() {
    const fs::path home = fs::temp_directory_path() / "mesk-bench-viewer-home";
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Pictures", "Videos"})
        for (int i = 0; i < 12; ++i) {
            const fs::path sub = home / folder / ("folder-" + std::to_string(i));
            fs::create_directories(sub);
            if (i < 2) fs::create_directories(sub / "inner");
        }
    return home;
}

void BM_ViewerScreenBrowse500(benchmark::State& bench) {
    const fs::path home = make_home();
    const char* old_home = std::getenv("HOME");
    const std::optional<std::string> saved = old_home ? std::optional<std::string>(old_home) : std::nullopt;
    setenv("HOME", home.c_str(), 1);

    viewer::ViewerState state = viewer::ViewerState::default_value();
    state.current_dir = home / "Pictures";
    for (int i = 0; i < 500; ++i) {
        fs::path path = state.current_dir / ("picture-" + std::to_string(i) + ".jpg");
        state.thumbnails.emplace(path, *ui::ImageHandle::from_rgba(120, 90, std::vector<std::uint8_t>(120 * 90 * 4, 128)));
        state.images.push_back(std::move(path));
    }
    state.current_index = 250;
    state.preview = *ui::ImageHandle::from_rgba(4000, 3000, std::vector<std::uint8_t>(std::size_t(4000) * 3000 * 4, 90));
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);

    for (auto _ : bench) {
        ui::Element screen = viewer::view(state, palette, false);
        benchmark::DoNotOptimize(screen);
    }
    bench.counters["expanded"] = double(state.expanded_folders.size());

    if (saved)
        setenv("HOME", saved->c_str(), 1);
    else
        unsetenv("HOME");
}
BENCHMARK(BM_ViewerScreenBrowse500)->Unit(benchmark::kMillisecond);

}  // namespace
