#pragma once
// Recorded drawing of a canvas program: fills, strokes and texts in the
// canvas's own coordinates (origin at its top-left corner).

#include <mesk/ui/path.hpp>
#include <mesk/ui/renderer.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mesk::ui {

struct CanvasText {
    std::string content;
    Point position;  // top-left of the text box
    Color color = Color::White;
    float size = 16;
    Font font;
    Alignment horizontal = Alignment::Start;
    Alignment vertical = Alignment::Start;
    LineHeight line_height;
    // Turn about `position`, in radians, clockwise on screen (pi / 2 reads
    // top to bottom). The alignment places the unturned text around
    // `position` first.
    float rotation = 0;
};

struct Geometry {
    struct Fill { Path path; Color color; FillRule rule; };
    struct StrokeCmd { Path path; Stroke stroke; };
    struct TextCmd { CanvasText text; };
    // An RGBA image stretched into a rectangle, drawn at an opacity.
    struct ImageCmd { ImageHandle image; Rect bounds; float opacity = 1; };
    std::vector<std::variant<Fill, StrokeCmd, TextCmd, ImageCmd>> commands;

    // Draws the recorded commands with the canvas's top-left at `origin`.
    // With `visible` (in the coordinates of `origin`), the fills, strokes
    // and images wholly outside it are left out: a frame that draws a few
    // rectangles again passes over the rest.
    void draw(Renderer& renderer, Point origin, std::optional<Rect> visible = {}) const;
};

class Frame {
public:
    explicit Frame(Size size) : size_(size) {}
    Size size() const { return size_; }
    Point center() const { return {size_.width / 2, size_.height / 2}; }
    void fill(Path path, Color color, FillRule rule = FillRule::NonZero) {
        geometry_.commands.push_back(Geometry::Fill{std::move(path), color, rule});
    }
    void stroke(Path path, Stroke stroke) { geometry_.commands.push_back(Geometry::StrokeCmd{std::move(path), std::move(stroke)}); }
    void fill_rectangle(Point top_left, Size size, Color color) { fill(Path::make_rectangle(top_left, size), color); }
    void fill_text(CanvasText text) { geometry_.commands.push_back(Geometry::TextCmd{std::move(text)}); }
    void draw_image(ImageHandle image, Rect bounds, float opacity = 1) {
        geometry_.commands.push_back(Geometry::ImageCmd{std::move(image), bounds, opacity});
    }
    Geometry into_geometry() && { return std::move(geometry_); }
    const Geometry& geometry() const { return geometry_; }

private:
    Size size_;
    Geometry geometry_;
};

}  // namespace mesk::ui
