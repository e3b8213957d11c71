// settings.json: its place, the record forms of the settings, loading with
// the defaults as the fallback and atomic saving.
#include "settings/app_settings.hpp"
#include "settings/bad_file.hpp"
#include "settings/control_ranges.hpp"

#include "dock/dock_state.hpp"
#include "dock/panel_row.hpp"
#include "dock/persisted_json.hpp"
#include "tools/tool_settings_json.hpp"

#include <mesk/support/files.hpp>
#include <mesk/support/json.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

namespace mesk::ordra_gui {

namespace {

// The size comes from kThemePresetCount: a name too many does not compile, but one too few leaves
// an empty name at the end without an error.
constexpr std::array<std::string_view, kThemePresetCount> kThemeNames = {
    "Photopea",    "Photoshop",          "ProDark",      "Amoled",      "PhotoshopLight",
    "ProLight",    "BreezeDark",         "BreezeLight",  "BreezeHighContrast", "KritaBlender",
    "KritaBright", "KritaDark",          "KritaDarkOrange", "KritaDarker", "KritaNeutral",
};

// A settings file holds a few kilobytes; a bigger one is not ours.
constexpr std::uint64_t kMaxSettingsBytes = 16u << 20;

}  // namespace
}  // namespace mesk::ordra_gui

namespace mesk::json {

MESK_JSON_RECORD(mesk::ordra_gui::WindowSettings, "struct WindowSettings", field<&T::width, F32<1280.0f>>("width"),
                 field<&T::height, F32<800.0f>>("height"), field<&T::maximized>("maximized"));

MESK_JSON_RECORD(mesk::ordra_gui::PanelLayout, "struct PanelLayout",
                 field<&T::sidebar_width, F32<72.0f>>("sidebar_width", Absent::Default),
                 field<&T::sidebar_expanded>("sidebar_expanded", Absent::Default),
                 field<&T::tool_settings_width, F32<200.0f>>("tool_settings_width"),
                 field<&T::visible_panels>("visible_panels"), field<&T::panel_order>("panel_order"),
                 field<&T::dock_layout>("dock_layout", Absent::Default));

MESK_JSON_RECORD(mesk::ordra_gui::DockProfile, "struct DockProfile", field<&T::name>("name"),
                 field<&T::visible_panels>("visible_panels"), field<&T::left_col1_w>("left_col1_w"),
                 field<&T::left_col2_w>("left_col2_w"), field<&T::right_col1_w>("right_col1_w"),
                 field<&T::right_col2_w>("right_col2_w"), field<&T::last_window_width>("last_window_width"));

// A field has to be listed here to reach the file: the writer, the strict reader and the salvage,
// which starts from the written defaults, all go through this record. Absent::Default marks the
// keys that older or hand-written files may lack.
MESK_JSON_RECORD(mesk::ordra_gui::AppSettings, "struct AppSettings", field<&T::tool_settings>("tool_settings"),
                 field<&T::panel_layout>("panel_layout"), field<&T::window>("window"),
                 field<&T::dock_profiles>("dock_profiles", Absent::Default),
                 field<&T::theme_preset, UnitEnum<mesk::ordra_gui::kThemeNames>>("theme_preset", Absent::Default),
                 field<&T::viewer_last_dir>("viewer_last_dir", Absent::Default),
                 field<&T::ui_font_family>("ui_font_family", Absent::Default),
                 field<&T::ui_font_size, F32<14.0f>>("ui_font_size", Absent::Default),
                 field<&T::panel_font_size, F32<12.0f>>("panel_font_size", Absent::Default),
                 field<&T::canvas_bg>("canvas_bg", Absent::Default),
                 field<&T::auto_save_interval>("auto_save_interval", Absent::Default),
                 field<&T::pressure_sensitivity>("pressure_sensitivity", Absent::Default),
                 field<&T::show_layer_names>("show_layer_names", Absent::Default),
                 field<&T::scroll_invert>("scroll_invert", Absent::Default),
                 field<&T::ui_font_weight>("ui_font_weight", Absent::Default),
                 field<&T::show_native_decorations>("show_native_decorations", Absent::Default),
                 field<&T::debug_mode>("debug_mode", Absent::Default),
                 field<&T::comfy_url>("comfy_url", Absent::Default),
                 field<&T::ai_server_url>("ai_server_url", Absent::Default),
                 field<&T::ai_auto_connect>("ai_auto_connect", Absent::Default),
                 field<&T::script_time_limit>("script_time_limit", Absent::Default));

}  // namespace mesk::json

namespace mesk::ordra_gui {

std::string default_ui_font_family() { return "System Default"; }
std::string default_ui_font_weight() { return "Medium"; }
std::string default_comfy_url() { return "http://127.0.0.1:8188"; }
std::string default_ai_server_url() { return "http://127.0.0.1:11434"; }

// Collects titles by position, from 1 upwards, and stops at the first position no row has. With
// positions 1, 2 and 4 the panel at 4 would be left out, so the numbers must have no gap. Position
// 0 is not looked up, and of two rows with the same position the first is taken.
std::vector<std::string> default_panel_titles() {
    std::vector<std::string> titles;
    for (std::uint8_t position = 1;; ++position) {
        const auto rows = dock::panel_rows();
        const auto row = std::ranges::find(rows, position, &dock::PanelRow::default_visible_position);
        if (row == rows.end()) return titles;
        titles.emplace_back(row->title);
    }
}

// When HOME is unset or not valid UTF-8 the file is placed under the working directory, as
// ./.mesk/settings.json. An empty HOME also gives a relative path.
std::filesystem::path settings_path() {
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && text::is_valid_utf8(home) ? std::filesystem::path(home)
                                                                   : std::filesystem::path(".");
    return base / ".mesk" / "settings.json";
}

// Serves the save and also gives SalvagedSettings its starting tree, so the text written here has
// to be one that from_json accepts.
std::string AppSettings::to_pretty_json() const {
    json::Writer w(json::Writer::Layout::Pretty, json::Writer::Exponent::Signed);
    json::Codec<AppSettings>::write(w, *this);
    return w.take();
}

// All or nothing: one value that does not read refuses the text. The numbers are not clamped here;
// load_settings_from does that afterwards.
std::expected<AppSettings, std::string> AppSettings::from_json(std::string_view text) {
    auto read = json::from_text<AppSettings>(text);
    if (!read) return std::unexpected(json::error_message(read.error()));
    return std::move(*read);
}

namespace {

// Reads what can be read of a settings text the strict reader refused: each
// value of the file is taken into the default record when the whole still
// reads, so one bad or misspelt value costs only itself. Keys missing from
// the file take their absent-key values, as the strict reader gives them.
// The names of the values left at their defaults go to `reset`.
class SalvagedSettings {
public:
    // Starts from the written form of the default settings, which has every key of the record and
    // reads as a whole. Each later step keeps it readable. `reset` is held by reference and must
    // outlive this object.
    explicit SalvagedSettings(std::vector<std::string>& reset)
        : merged_(nlohmann::json::parse(AppSettings{}.to_pretty_json())), reset_(reset) {}

    void take(const nlohmann::json& file) { take_object(merged_, file, ""); }
    // Dereferenced without a check: this relies on merged_ being readable after every step, which
    // take_object ensures by undoing any change that breaks it.
    AppSettings result() const { return *json::from_text<AppSettings>(merged_.dump()); }

private:
    // Tests the whole merged record, not the changed value alone, so the strict reader stays the
    // one judge of what is valid. dump() throws on strings that are not UTF-8; load_settings_from
    // has refused such text earlier.
    bool reads() const { return json::from_text<AppSettings>(merged_.dump()).has_value(); }

    // The saved dock is one arrangement: its parts are kept or dropped together.
    static bool taken_whole(std::string_view key) { return key == "dock_layout"; }

    // `into` has to be a node within merged_, since reads() checks the complete tree. Keys the
    // file lacks are settled first, then the file's values are tried one by one. `prefix` carries
    // the path so far, so a nested name is reported as "window.width".
    void take_object(nlohmann::json& into, const nlohmann::json& file, const std::string& prefix) {
        // The names are copied because the loop erases from `into`, which must not happen while
        // iterating over it.
        std::vector<std::string> keys;
        for (const auto& item : into.items()) keys.push_back(item.key());
        for (const std::string& key : keys) {
            if (file.contains(key)) continue;
            nlohmann::json value = std::move(into[key]);
            into.erase(key);
            // The reader's value for an absent key may differ from the default record, so the key
            // is removed if the reader accepts that. A key it requires is put back with its
            // default value.
            if (!reads()) into[key] = std::move(value);
        }
        for (const auto& item : file.items()) {
            const auto at = into.find(item.key());
            // An unknown key is skipped, as the reader skips it.
            if (at == into.end()) continue;
            const std::string name = prefix + item.key();
            // Descending keeps the loss small: with a width of "wide" and a height of 900, only
            // window.width is reset and the height is kept. If the file has a plain number for
            // "window", the value is tried as a whole, fails, and "window" is reset.
            if (at->is_object() && item.value().is_object() && !taken_whole(item.key())) {
                take_object(*at, item.value(), name + ".");
                continue;
            }
            // Put in on trial: the old value is saved so that a refusal can restore it before the
            // next key is tried, otherwise one bad value would make all later ones fail too.
            nlohmann::json before = std::exchange(*at, item.value());
            if (reads()) continue;
            *at = std::move(before);
            reset_.push_back(name);
        }
    }

    nlohmann::json merged_;
    std::vector<std::string>& reset_;
};

// The readable values of a text the strict reader refused, or nothing when
// it is no JSON object at all.
std::optional<AppSettings> salvage(std::string_view text, std::vector<std::string>& reset) {
    // The last argument turns exceptions off, so text that is no JSON, such as an empty file,
    // comes back as discarded. This parser accepts a repeated key, so such a file can still be
    // salvaged.
    nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return std::nullopt;
    SalvagedSettings salvaged(reset);
    salvaged.take(file);
    return salvaged.result();
}

}  // namespace

// Tries the strict reader first and the salvage only after a refusal. The result holds usable
// settings in every case; the warning and the kept copy tell how much was lost. A missing file
// gives plain defaults without a warning, as on a first start.
LoadedSettings load_settings_from(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return {};
    auto text = files::read_text_file(path, kMaxSettingsBytes);
    if (text && !text::is_valid_utf8(*text)) text = std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (!text)
        return {AppSettings{}, fmt::format("Failed to read settings: {}, using defaults", text.error()),
                settings_detail::keep_bad_file(path)};
    auto settings = AppSettings::from_json(*text);
    if (!settings) {
        std::vector<std::string> reset;
        auto salvaged = salvage(*text, reset);
        // Nothing readable remains, so the defaults are returned, and the file is copied now
        // because the next save would replace it.
        if (!salvaged)
            return {AppSettings{}, fmt::format("Failed to parse settings: {}, using defaults", settings.error()),
                    settings_detail::keep_bad_file(path)};
        // Salvaged values have the right type but may still be out of range. A number changed here
        // is not named in `reset`, which lists only values that did not read.
        clamp_to_controls(*salvaged);
        // Keys left out (a file of an older version, or one written by hand)
        // and a repeated key lose nothing worth a word.
        if (reset.empty()) return {std::move(*salvaged), std::nullopt, std::nullopt, {}, true};
        return {std::move(*salvaged),
                fmt::format("Failed to parse settings: {}, kept the other settings", settings.error()),
                settings_detail::keep_bad_file(path), std::move(reset), true};
    }
    clamp_to_controls(*settings);
    return {std::move(*settings), std::nullopt, std::nullopt};
}

// Passes on the settings and logs the warning; the other parts of the result are dropped. A caller
// that wants to show the kept file or the reset names should use load_settings_from.
AppSettings AppSettings::load() {
    LoadedSettings loaded = load_settings_from(settings_path());
    if (loaded.warning) log::warn(kSettingsLogTarget, "{}", *loaded.warning);
    return std::move(loaded.settings);
}

std::expected<void, std::string> save_settings_to(const AppSettings& settings, const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Reached with a clear `ec` when the path has no parent or the folder exists already.
    if (ec) return std::unexpected(
            fmt::format("Failed to create settings directory: {}: {}", path.parent_path().string(), ec.message()));
    if (auto written = files::atomic_write(path, settings.to_pretty_json()); !written)
        return std::unexpected(fmt::format("Failed to write settings: {}", written.error()));
    log::info(kSettingsLogTarget, "Settings saved to {}", path.string());
    return {};
}

// The log gets each distinct error text once, so saves that keep failing for the same reason do
// not fill it. The caller still receives the error every time.
std::expected<void, std::string> AppSettings::save() const {
    auto saved = save_settings_to(*this, settings_path());
    if (!saved) settings_detail::warn_once(saved.error());
    return saved;
}

}  // namespace mesk::ordra_gui
