#pragma once
// What main does before the run loop starts: the start-up log records and
// the interface font.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

inline constexpr const char* kEngineVersion = "3.0.0";
inline constexpr const char* kWindowTitle = "MESK 3 Alpha";
inline constexpr const char* kDefaultFontName = "Ordra Default";

// The three renderer variables the toolkit and its GPU layer read, reported
// only, with "<default>" for an absent value.
std::string renderer_diagnostics_text(const char* platform, const char* gl_implementation, const char* gpu_choice);

// Records 1 and 2, and the renderer diagnostics while canvas performance
// reporting is on; nothing is formatted when info records are filtered out.
void write_startup_records();
// The two disabled pen-input listeners report themselves.
void start_pen_listeners();

struct UiFont {
    std::vector<std::vector<std::uint8_t>> files;  // at most two: weight 400 first, then 500
    std::optional<std::string> family;
};
struct FontFace {
    std::string family;
    std::string file;
    int weight = 400;  // OpenType weight
    bool upright = true;
};
// Picks the upright "Segoe UI" faces nearest the weights 400 and 500 from
// `faces` (database order), reading each chosen file with `read`.
UiFont resolve_ui_font_from(const std::vector<FontFace>& faces,
                            std::optional<std::vector<std::uint8_t>> (*read)(const std::string& file));
// The same over the fonts installed on the system.
UiFont resolve_ui_font();

}  // namespace mesk::ordra_gui
