/*
 * Keeps the current preset and its palette together in one mutex-guarded cell. Setters compute a
 * whole new state and swap it in; getters copy the whole state out and return one part.
 */
#include "theme/shared_theme.hpp"

#include <mutex>
#include <utility>

namespace mesk::ordra_gui {

class ThemeCell {
public:
    explicit ThemeCell(ThemeState state) : state_(std::move(state)) {}

    void store(ThemeState state) {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    ThemeState load() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    mutable std::mutex mutex_;
    ThemeState state_;
};

namespace {

// Without this, an out-of-range number would be stored as it came, beside the first preset's
// palette that for_preset falls back to.
ThemePreset checked(ThemePreset preset) {
    return static_cast<std::uint8_t>(preset) < kThemePresetCount ? preset : ThemePreset::Photopea;
}

}  // namespace

SharedTheme make_shared_theme(ThemePreset preset) {
    preset = checked(preset);
    return std::make_shared<ThemeCell>(ThemeState{preset, ThemePalette::for_preset(preset)});
}

void set_theme(const SharedTheme& theme, ThemePreset preset) {
    preset = checked(preset);
    // The palette is computed before the lock is taken; the lock covers the stores only.
    theme->store(ThemeState{preset, ThemePalette::for_preset(preset)});
}

void set_theme(const SharedTheme& theme, std::uint8_t preset) { set_theme(theme, ThemePreset{preset}); }

// Locks separately from current_theme_preset, so a set_theme between the two calls can pair an old
// palette with a new preset.
ThemePalette current_theme_palette(const SharedTheme& theme) { return theme->load().palette; }

ThemePreset current_theme_preset(const SharedTheme& theme) { return theme->load().preset; }

}  // namespace mesk::ordra_gui
