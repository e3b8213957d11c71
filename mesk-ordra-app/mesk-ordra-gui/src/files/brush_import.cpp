/*
 * Turns one brush file into presets, directly or as a background task. The path is used only to
 * read the bytes, while the separate file name chooses the parser, so the two must belong to the
 * same file. Failures travel as text in the std::expected, and the task wrapper folds exceptions
 * into that same shape, so whoever receives the message has one kind of failure to handle.
 */
#include "files/brush_import.hpp"

#include "messages/custom_brushes.hpp"

#include <mesk/io/brush/abr.hpp>
#include <mesk/io/brush/kpp_bundle.hpp>
#include <mesk/support/files.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <exception>
#include <span>
#include <utility>

namespace mesk::ordra_gui::files {

namespace {

// Brush sets beyond this size are refused before they are read.
constexpr std::uint64_t kMaxBrushFileBytes = 1ull << 30;

bool named_kpp(const std::string& file_name) {
    // The name is lowered first, so "Soft.KPP" matches as well as "soft.kpp".
    const std::string lower = text::to_lower(file_name);
    return lower.size() >= 4 && lower.ends_with(".kpp");
}

}  // namespace

std::expected<std::vector<brush_engine::BrushPreset>, std::string> import_brush_file(
    const std::filesystem::path& path, const std::string& file_name) {
    auto bytes = mesk::files::read_file(path, kMaxBrushFileBytes);
    if (!bytes) return std::unexpected(fmt::format("Failed to read file: {}", bytes.error()));
    const std::vector<std::uint8_t> data = std::move(*bytes);
    // The span only borrows from data, which must outlive the parser call.
    const std::span<const std::uint8_t> view(data);
    if (named_kpp(file_name)) {
        auto preset = io::brush_import::import_kpp_bundle(view, file_name);
        // Any failure of the bundle parser is reported with this one fixed text.
        if (!preset) return std::unexpected(std::string("No usable brush found in KPP file"));
        return std::vector<brush_engine::BrushPreset>{std::move(*preset)};
    }
    return io::brush_import::import_abr(view, file_name);
}

ui::Task brush_import_task(std::filesystem::path path, std::string file_name) {
    // The task may run after this function has returned, so it owns its path and name.
    return ui::Task::perform([path = std::move(path), file_name = std::move(file_name)] {
        msg::BrushImportResult done;
        try {
            done.result = import_brush_file(path, file_name);
        } catch (const std::exception& e) {
            done.result = std::unexpected(fmt::format("Brush import task failed: {}", e.what()));
        }
        return done;
    });
}

}  // namespace mesk::ordra_gui::files
