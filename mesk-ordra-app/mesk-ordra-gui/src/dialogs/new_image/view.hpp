#pragma once
// The New Image dialog: name, size (sliders or a preset), background, Create.
// A pure function of the four New Image fields, the palette and the offset.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::dialogs::new_image {

struct Preset {
    std::string_view label;
    std::uint32_t width;
    std::uint32_t height;
};

inline constexpr std::array<Preset, 7> kPresets{{
    {"HD (1280\u00d7720)", 1280, 720},
    {"Full HD (1920\u00d71080)", 1920, 1080},
    {"4K (3840\u00d72160)", 3840, 2160},
    {"Square (1024\u00d71024)", 1024, 1024},
    {"A4 (2480\u00d73508)", 2480, 3508},
    {"800\u00d7600", 800, 600},
    {"640\u00d7480", 640, 480},
}};

inline constexpr float kCardWidth = 400.0f;

struct Input : Frame {
    std::string_view name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool transparent = false;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::new_image
