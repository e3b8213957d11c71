/*
 * Writes RGBA pixels to picture files and cuts one panel out of a window capture. The save
 * functions all end in save_picture, with the format either given or read from the file name;
 * failures come back as text, except in save_panel_screenshot, which logs them.
 * capture_panel_screenshot only makes the cropped image and leaves saving to the caller. The
 * command-line failure flag stands apart: no save or capture function here touches it.
 */
#include "startup/screenshot.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/io/picture_format.hpp>
#include "document/document_tab.hpp"
#include "dock/dock_state.hpp"
#include <mesk/support/files.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>

namespace mesk::ordra_gui {

namespace {

constexpr std::string_view kLogTarget = "mesk_ordra_gui::app";

std::atomic<bool> command_line_screenshot_failed{false};

std::expected<void, std::string> save_picture(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                              std::uint32_t height, const std::filesystem::path& path,
                                              std::optional<io::ImageFormat> format) {
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return std::unexpected(fmt::format("failed to create screenshot directory: {}", ec.message()));
    }
    auto fail = [](std::string_view cause) { return std::unexpected(fmt::format("failed to save screenshot: {}", cause)); };
    // A given format wins over the extension, so save_screenshot_png writes PNG data under any
    // name; otherwise shot.PNG is looked up as png.
    if (!format) {
        const auto parts = io::split_file_name(path);
        if (!parts.extension) return fail("the file name has no extension naming a picture format");
        format = io::save_format_for_extension(lowercase_ascii(*parts.extension));
        if (!format) return fail(fmt::format("unsupported picture format: {}", *parts.extension));
    }
    // Four bytes a pixel, multiplied in 64 bits: 40000 by 30000 needs 4.8 billion bytes, which 32
    // bits can't hold. The encoder gets only a pointer and the dimensions, so the length has to be
    // checked here.
    if (rgba.size() < static_cast<std::uint64_t>(width) * height * 4) return fail("the image holds too few pixels");
    auto bytes = io::encode_picture(rgba.data(), width, height, *format);
    if (!bytes) return fail(io::image_error_message(bytes.error()));
    if (auto written = files::atomic_write(path, std::span<const std::uint8_t>(*bytes)); !written)
        return fail(written.error());
    return {};
}

}  // namespace

std::expected<void, std::string> save_screenshot_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, const std::filesystem::path& path) {
    return save_picture(rgba, width, height, path, std::nullopt);
}

std::expected<void, std::string> save_screenshot_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                     std::uint32_t height, const std::filesystem::path& path) {
    return save_picture(rgba, width, height, path, io::ImageFormat::Png);
}

void note_command_line_screenshot_failed() { command_line_screenshot_failed = true; }

// Reads and clears in one step, so one noted failure is reported to a single caller.
bool take_command_line_screenshot_failure() { return command_line_screenshot_failed.exchange(false); }

void save_panel_screenshot(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                           const std::filesystem::path& path) noexcept {
    // An exception leaving a noexcept function ends the program, and formatting or allocating can
    // throw.
    try {
        if (auto saved = save_screenshot_png(rgba, width, height, path); !saved)
            log::error(kLogTarget, "{}", saved.error());
    } catch (const std::exception& e) {
        log::error(kLogTarget, "failed to save screenshot: {}", e.what());
    } catch (...) {
        log::error(kLogTarget, "failed to save screenshot: unknown error");
    }
}

namespace {

// A physical pixel coordinate, saturated to the u32 range (NaN is 0).
std::uint32_t to_pixel(double v) {
    // Negated so that NaN, for which v > 0 is false, also ends here.
    if (!(v > 0)) return 0;
    // Casting a double beyond the target's range is undefined, so the limit is tested first.
    return v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()) ? std::numeric_limits<std::uint32_t>::max()
                                                                                : static_cast<std::uint32_t>(v);
}

}  // namespace

// Finds the panel by laying the dock out again in logical units and scaling the result to pixels,
// so dock and chrome must match what the window showed when it was captured.
std::expected<ui::WindowScreenshot, std::string> capture_panel_screenshot(const ui::WindowScreenshot& window,
                                                                         const DockState& dock, std::string_view name,
                                                                         const dock::Chrome& chrome) {
    const PanelId panel = panel_id_from_title(name);
    if (panel == PanelId::None) return std::unexpected(fmt::format("unknown screenshot panel: {}", name));
    const auto pane = dock.pane_of(panel);
    if (!pane) return std::unexpected(fmt::format("screenshot panel is not open: {}", name));
    // Zero, negative and NaN scales count as 1, which keeps the divisions below defined.
    const double scale = window.scale > 0 ? window.scale : 1.0;
    const ui::Size logical{static_cast<float>(window.width / scale), static_cast<float>(window.height / scale)};
    const ui::Rect area = dock::dock_area_rect(logical, chrome);
    const auto rects = dock.pane_rects(area.size());
    const auto found = rects.find(*pane);
    if (found == rects.end()) return std::unexpected(fmt::format("no layout region found for screenshot panel: {}", name));
    const ui::Rect& r = found->second;
    // Rounds outwards so partly covered pixels are kept: at scale 1.5 a panel from 101 to 301
    // spans 151.5 to 451.5 and gives x0 151 and x1 452. The right and bottom edges are then held
    // to the window.
    const std::uint32_t x0 = to_pixel(std::floor((area.x + r.x) * scale));
    const std::uint32_t y0 = to_pixel(std::floor((area.y + r.y) * scale));
    const std::uint32_t x1 = std::min(to_pixel(std::ceil((area.x + r.x + r.width) * scale)), window.width);
    const std::uint32_t y1 = std::min(to_pixel(std::ceil((area.y + r.y + r.height) * scale)), window.height);
    // Also keeps the unsigned subtractions below from wrapping when the panel lies past the
    // window's edge.
    if (!(x1 > x0 && y1 > y0)) return std::unexpected(std::string("screenshot panel has an empty visible region"));
    if (window.rgba.size() < static_cast<std::uint64_t>(window.width) * window.height * 4)
        return std::unexpected(fmt::format("failed to crop screenshot panel {}: the image holds too few pixels", name));
    ui::WindowScreenshot out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.scale = window.scale;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Rows are packed without gaps: in an 800 wide window with x0 151 and y0 10, the first row
        // starts at byte (10 * 800 + 151) * 4 = 32604.
        const auto* src = window.rgba.data() + ((static_cast<std::size_t>(y0) + y) * window.width + x0) * 4;
        std::copy_n(src, static_cast<std::size_t>(out.width) * 4, out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4);
    }
    return out;
}

// The path is relative, so it depends on the working directory, and two calls with the same second
// give the same name.
std::filesystem::path default_screenshot_path(std::int64_t unix_seconds) {
    return std::filesystem::path("screenshots") / fmt::format("mesk-screenshot-{}.png", unix_seconds);
}

}  // namespace mesk::ordra_gui
