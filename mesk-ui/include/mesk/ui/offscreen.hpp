#pragma once
// Rendering without a window: every frame can be drawn into an RGBA image
// (tests, screenshots, headless runs). Needs a GUI application object for
// fonts, which `ensure_gui_application` creates when there is none.

#include <mesk/ui/user_interface.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mesk::ui {

// Creates the process's Qt GUI application if none exists yet.
void ensure_gui_application();

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // straight-alpha RGBA8, rows top to bottom

    std::array<std::uint8_t, 4> at(std::uint32_t x, std::uint32_t y) const {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

// A renderer that measures text with the system fonts and draws nothing:
// enough for layout and events.
std::unique_ptr<Renderer> make_measuring_renderer();

// Draws the interface into an image of bounds x scale physical pixels over
// the background colour. Shader primitives take their software path.
RgbaImage render_to_image(UserInterface& ui, float scale, Cursor cursor, Color background,
                          const DrawStyle& style = {});

// A reusable offscreen frame: drawing again reuses its pixels, so repeated
// frames cost only the painting.
class OffscreenSurface {
public:
    OffscreenSurface(Size logical, float scale = 1);
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    void draw(UserInterface& ui, Cursor cursor, Color background, const DrawStyle& style = {});
    RgbaImage read() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lays out and draws one element alone.
RgbaImage render_element(const Element& element, Size bounds, float scale = 1, Color background = Color::Black);

}  // namespace mesk::ui
