#pragma once
// What a frame draws, item by item: where each lands in the window and a
// digest of how it looks. Comparing the record of the frame on screen with
// the record of the next one tells the rectangles that need drawing again,
// so that a new value somewhere (a progress bar, a status text) costs the
// pixels it changes rather than the whole window.

#include <mesk/ui/primitive.hpp>
#include <mesk/ui/renderer.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mesk::ui {

struct DrawnItem {
    // Window coordinates: every pixel the item may touch, within its clip.
    Rect area;
    std::uint64_t digest = 0;
    // A primitive tells itself whether it draws the same picture as before.
    std::shared_ptr<Primitive> primitive;
};

struct FrameRecord {
    Size window;
    // The window's background and default text colour.
    Color background;
    Color text;
    std::vector<DrawnItem> items;
};

// A renderer that draws nothing and notes what it is asked to draw. Text is
// measured by `measure`, which must lay text out as the window's renderer does.
class RecordingRenderer final : public Renderer {
public:
    RecordingRenderer(Renderer& measure, Size window);

    void fill_quad(const Quad& quad, Color background) override;
    void fill_text(const TextSpec& text, const Rect& bounds, Color color, const Rect& clip) override;
    void draw_image(const ImageHandle& image, const Rect& bounds, FilterMethod filter, float opacity) override;
    void draw_svg(const SvgHandle& svg, std::optional<Color> tint, const Rect& bounds) override;
    void fill_path(const Path& path, Color color, FillRule rule) override;
    void stroke_path(const Path& path, const Stroke& stroke) override;
    void draw_primitive(const std::shared_ptr<Primitive>& primitive, const Rect& bounds) override;
    void push_clip(const Rect& clip) override;
    void pop_clip() override;
    void push_translation(Vector v) override;
    void pop_translation() override;
    void push_rotation(Point pivot, float radians) override;
    void pop_rotation() override;
    Size measure_text(const TextSpec& text, Size bounds) override;
    float caret_x(const TextSpec& text, std::size_t index) override;
    std::size_t hit_caret(const TextSpec& text, float x) override;
    Font default_font() const override { return measure_.default_font(); }
    float default_size() const override { return measure_.default_size(); }

    std::vector<DrawnItem> take() && { return std::move(items_); }

private:
    // One item drawn over `extent` (the renderer's own coordinates).
    void note(Rect extent, std::uint64_t digest, std::shared_ptr<Primitive> primitive = nullptr);

    struct Level {
        Vector offset;             // added to the renderer's coordinates
        std::optional<Rect> clip;  // window coordinates; none: the whole window
        int turned = 0;            // rotations in force: extents are then taken as their clip
    };
    Renderer& measure_;
    Size window_;
    std::vector<Level> levels_;
    std::vector<DrawnItem> items_;
};

// The rectangles (window coordinates) the frame `after` must draw over the
// frame `before` shows: the areas of the items either has that the other
// does not. None when the whole window must be drawn: another size or
// background, or items that stay but change their order.
std::optional<std::vector<Rect>> changed_areas(const FrameRecord& before, const FrameRecord& after);

}  // namespace mesk::ui
