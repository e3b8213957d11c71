#pragma once
// Small fixtures shared by the application tests.

#include "eventually.hpp"
#include <mesk/io/codec.hpp>
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"

#include <mesk/ui/task.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mesk::ordra_gui::test {

// The message a widget, timer or task carries: the bare struct, read back
// with as<msg::X>().
inline std::optional<ui::Msg> message_of(const ui::Msg& carried) {
    if (carried.empty()) return std::nullopt;
    return carried;
}

// A canvas press at (x, y) with the given modifier bits, and a drag step to
// (x, y), as the canvas sends them.
inline ui::Task press(App& app, float x, float y, std::uint32_t mods = 0) {
    return app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), x, y, mods});
}
inline ui::Task drag(App& app, float x, float y) {
    return app.update(msg::CanvasDragged{std::chrono::steady_clock::now(), x, y});
}

// The names of the active document's history entries from `from` on.
inline std::vector<std::string> entries_since(App& app, std::size_t from = 0) {
    const auto& h = app.active_tab().engine.document.history;
    std::vector<std::string> names;
    for (std::size_t i = from; i < h.size(); ++i) names.push_back(h.entry(i).name());
    return names;
}

inline std::filesystem::path scratch_dir(const std::string& name) {
    // Per process: CTest runs the tests of this program side by side.
    auto dir = std::filesystem::path(::testing::TempDir()) / ("mesk-gui-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A w x h PNG whose pixel (x, y) is (x, y, 200, 255).
inline std::filesystem::path write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = 200;
            p[3] = 255;
        }
    auto bytes = mesk::io::encode_picture(px.data(), w, h, mesk::io::ImageFormat::Png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return path;
}

}  // namespace mesk::ordra_gui::test
