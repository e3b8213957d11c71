#pragma once
// The colour themes of the interface, kept in one byte. The enumerator names
// are also the names the settings file stores.

#include <cstdint>

namespace mesk::ordra_gui {

enum class ThemePreset : std::uint8_t {
    Photopea = 0,
    Photoshop = 1,
    ProDark = 2,
    Amoled = 3,
    PhotoshopLight = 4,
    ProLight = 5,
    BreezeDark = 6,
    BreezeLight = 7,
    BreezeHighContrast = 8,
    KritaBlender = 9,
    KritaBright = 10,
    KritaDark = 11,
    KritaDarkOrange = 12,
    KritaDarker = 13,
    KritaNeutral = 14,
};

inline constexpr std::uint8_t kThemePresetCount = 15;

}  // namespace mesk::ordra_gui
