#include "files/export_job.hpp"

#include "messages/files.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <exception>
#include <utility>

namespace mesk::ordra_gui::files {

std::expected<void, std::string> export_image_job(PixelBytes pixels, std::uint32_t width,
                                                  std::uint32_t height, const std::filesystem::path& path,
                                                  std::string_view extension) {
    auto engine = engine_api::Engine::create("Untitled", width, height, true);
    if (!engine) return std::unexpected(engine.error());
    engine->add_layer_with_pixels("Export", std::move(pixels), width, height);
    return engine->save_flattened_image(path, extension);
}

ui::Task export_task(PixelBytes pixels, std::uint32_t width, std::uint32_t height,
                     std::filesystem::path path, std::string extension) {
    return ui::Task::perform([pixels = std::move(pixels), width, height, path = std::move(path),
                              extension = std::move(extension)]() mutable {
        msg::ExportFinished done;
        try {
            done.result = export_image_job(std::move(pixels), width, height, path, extension);
        } catch (const std::exception& e) {
            done.result = std::unexpected(fmt::format("Export task failed: {}", e.what()));
        }
        return done;
    });
}

}  // namespace mesk::ordra_gui::files
