// custom_brushes.json: loading, atomic saving and the bitmap check.
#include "settings/custom_brushes.hpp"
#include "settings/app_settings.hpp"
#include "settings/bad_file.hpp"

#include <mesk/brush_engine/brush_json.hpp>
#include <mesk/support/files.hpp>
#include <mesk/support/json.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace mesk::ordra_gui {

namespace {

// Bitmap tips are written one byte per line: a few large tips make a file of
// many megabytes, but nothing a user saves comes near this.
constexpr std::uint64_t kMaxBrushFileBytes = 256u << 20;

}  // namespace

// Built from settings_path() at each call, so both files share a folder: with HOME at /home/me it
// is /home/me/.mesk/custom_brushes.json. The "." covers a settings path that is a bare file name.
std::filesystem::path custom_brushes_path() {
    const std::filesystem::path settings = settings_path();
    const std::filesystem::path folder = settings.has_parent_path() ? settings.parent_path() : ".";
    return folder / "custom_brushes.json";
}

// Filters in place and keeps the order of the remaining presets. A preset with a 0 x 0 bitmap
// needs 0 bytes and stays; a bitmap longer than needed stays as well.
std::size_t drop_short_bitmaps(std::vector<brush_engine::BrushPreset>& presets, std::string_view source) {
    return std::erase_if(presets, [&](const brush_engine::BrushPreset& p) {
        // Widened before multiplying: in 32 bits 65536 x 65536 would wrap to 0, and an empty
        // bitmap would pass as complete.
        const std::uint64_t needed = std::uint64_t(p.tip.bitmap_w) * p.tip.bitmap_h;
        if (p.tip.bitmap_pixels.size() >= needed) return false;
        log::error(kSettingsLogTarget, "Skipped {} preset {} ({}): its bitmap holds {} bytes, {} x {} needs {}", source,
                   p.id, p.name, p.tip.bitmap_pixels.size(), p.tip.bitmap_w, p.tip.bitmap_h, needed);
        return true;
    });
}

namespace {

// The text the window shows for a file that could not be used at all.
std::string unusable_file_notice(const std::filesystem::path& path) {
    std::string text = "Your custom brushes could not be read and are not loaded";
    // This call also makes the copy, so building the notice has an effect on disk. The file name
    // is added only when a copy exists.
    if (const auto kept = settings_detail::keep_bad_file(path))
        text += fmt::format("; the file is kept as {}", text::from_utf8_lossy(std::string_view(kept->native())));
    return text;
}

}  // namespace

// A file that cannot be read or parsed gives an empty list, with a log record and a notice.
// `notice` is written only when there is something to tell and is not cleared here, so pass an
// empty string.
std::vector<brush_engine::BrushPreset> load_custom_brushes_from(const std::filesystem::path& path,
                                                                std::string* notice) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A failed status query ends like a missing file: an empty list, no record and no copy.
    if (ec || !std::filesystem::exists(status)) return {};
    auto text = files::read_text_file(path, kMaxBrushFileBytes);
    // Bad UTF-8 is turned into a read error, so the branch below handles both cases.
    if (text && !text::is_valid_utf8(*text)) text = std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (!text) {
        // Called even when `notice` is null, because this is what keeps the copy before a later
        // save replaces the file.
        std::string told = unusable_file_notice(path);
        log::error(kSettingsLogTarget, "Failed to read custom brushes at {}: {}", path.string(), text.error());
        if (notice) *notice = std::move(told);
        return {};
    }
    // The list is read as a whole: one preset that does not parse refuses all of them, unlike the
    // settings, which are salvaged value by value.
    auto presets = json::from_text<std::vector<brush_engine::BrushPreset>>(*text);
    if (!presets) {
        std::string told = unusable_file_notice(path);
        log::error(kSettingsLogTarget, "Failed to parse custom brushes at {}: {}", path.string(),
                   json::error_message(presets.error()));
        if (notice) *notice = std::move(told);
        return {};
    }
    // The dropping is in the initializer, so it happens with or without a `notice`. One gives "1
    // custom brush with a damaged tip was left out", three give "3 custom brushes with a damaged
    // tip were left out".
    if (const std::size_t dropped = drop_short_bitmaps(*presets, "custom brushes"); dropped > 0 && notice)
        *notice = fmt::format("{} custom brush{} with a damaged tip {} left out", dropped, dropped == 1 ? "" : "es",
                              dropped == 1 ? "was" : "were");
    return std::move(*presets);
}

std::vector<brush_engine::BrushPreset> load_custom_brushes(std::string* notice) {
    return load_custom_brushes_from(custom_brushes_path(), notice);
}

// Writes through the codec of the same vector type that load_custom_brushes_from reads, so a
// change to the preset's record form affects both directions.
std::string custom_brushes_json(const std::vector<brush_engine::BrushPreset>& presets) {
    json::Writer w(json::Writer::Layout::Pretty, json::Writer::Exponent::Signed);
    json::Codec<std::vector<brush_engine::BrushPreset>>::write(w, presets);
    return w.take();
}

std::expected<void, std::string> save_custom_brushes_to(const std::vector<brush_engine::BrushPreset>& presets,
                                                        const std::filesystem::path& path) {
    std::error_code ec;
    // A folder that exists already is no error, and `ec` stays clear when the path has no parent,
    // so the check below fires only on a real failure.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(fmt::format("Failed to create custom brushes directory: {}: {}",
                                           path.parent_path().string(), ec.message()));
    if (auto written = files::atomic_write(path, custom_brushes_json(presets)); !written)
        return std::unexpected(fmt::format("Failed to write custom brushes: {}", written.error()));
    log::info(kSettingsLogTarget, "Custom brushes saved to {}", path.string());
    return {};
}

std::expected<void, std::string> save_custom_brushes(const std::vector<brush_engine::BrushPreset>& presets) {
    return save_custom_brushes_to(presets, custom_brushes_path());
}

}  // namespace mesk::ordra_gui
