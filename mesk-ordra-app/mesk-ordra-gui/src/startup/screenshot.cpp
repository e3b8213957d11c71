#include "startup/screenshot.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/io/picture_format.hpp>
#include "document/document_tab.hpp"
#include <mesk/support/files.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <system_error>

namespace mesk::ordra_gui {

namespace {

constexpr std::string_view kLogTarget = "mesk_ordra_gui::app";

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
    if (!format) {
        const auto parts = io::split_file_name(path);
        if (!parts.extension) return fail("the file name has no extension naming a picture format");
        format = io::save_format_for_extension(lowercase_ascii(*parts.extension));
        if (!format) return fail(fmt::format("unsupported picture format: {}", *parts.extension));
    }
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

void save_panel_screenshot(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                           const std::filesystem::path& path) noexcept {
    try {
        if (auto saved = save_screenshot_png(rgba, width, height, path); !saved)
            log::error(kLogTarget, "{}", saved.error());
    } catch (const std::exception& e) {
        log::error(kLogTarget, "failed to save screenshot: {}", e.what());
    } catch (...) {
        log::error(kLogTarget, "failed to save screenshot: unknown error");
    }
}

std::filesystem::path default_screenshot_path(std::int64_t unix_seconds) {
    return std::filesystem::path("screenshots") / fmt::format("mesk-screenshot-{}.png", unix_seconds);
}

}  // namespace mesk::ordra_gui
