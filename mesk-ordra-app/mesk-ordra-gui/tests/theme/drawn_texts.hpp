#pragma once
// A renderer that records every text a view draws with the colour it is
// drawn in and the colour under it: the boxes drawn before it at its centre,
// composited in order over the window background. Text over a picture or an
// icon has no single colour under it and is left out. It measures with the
// toolkit's measuring renderer and paints nothing.

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/renderer.hpp>

#include <memory>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {

struct DrawnText {
    std::string content;
    ui::Color color;
    ui::Color under;
    ui::Rect bounds;  // window pixels
    float size = 0;   // the text size it is drawn at
};

class TextRecorder final : public ui::Renderer {
public:
    explicit TextRecorder(ui::Color window) : window_(window) {}

    std::vector<DrawnText> texts;

    void fill_quad(const ui::Quad& quad, ui::Color background) override {
        paints_.push_back({clipped(moved(quad.bounds)), background, false});
        // A border is a frame: only its inside keeps the background.
        if (quad.border.width > 0 && quad.border.color.a > 0) {
            const ui::Rect r = clipped(moved(quad.bounds));
            const float w = quad.border.width;
            for (const ui::Rect edge : {ui::Rect{r.x, r.y, r.width, w}, ui::Rect{r.x, r.y + r.height - w, r.width, w},
                                        ui::Rect{r.x, r.y, w, r.height}, ui::Rect{r.x + r.width - w, r.y, w, r.height}})
                paints_.push_back({edge, quad.border.color, false});
        }
    }
    void fill_text(const ui::TextSpec& text, const ui::Rect& bounds, ui::Color color, const ui::Rect& clip) override {
        if (text.content.empty() || color.a <= 0) return;
        ui::Rect r = moved(bounds);
        const ui::Rect c = clipped(moved(clip));
        r = intersect(r, c);
        if (r.width < 1 || r.height < 1) return;
        const ui::Point centre{r.x + r.width / 2, r.y + r.height / 2};
        ui::Color under = window_;
        for (const Paint& p : paints_) {
            if (!contains(p.rect, centre)) continue;
            if (p.picture) {
                under.a = -1;  // unknown
                continue;
            }
            if (under.a < 0 && p.color.a < 1) continue;
            under = over(p.color, under.a < 0 ? window_ : under);
        }
        if (under.a < 0) return;
        texts.push_back({std::string(text.content), over(color, under), under, r, text.size});
    }
    void draw_image(const ui::ImageHandle&, const ui::Rect& bounds, ui::FilterMethod, float) override {
        paints_.push_back({clipped(moved(bounds)), {}, true});
    }
    void draw_svg(const ui::SvgHandle&, std::optional<ui::Color>, const ui::Rect&) override {}
    void fill_path(const ui::Path&, ui::Color, ui::FillRule) override {}
    void stroke_path(const ui::Path&, const ui::Stroke&) override {}
    void draw_primitive(const std::shared_ptr<ui::Primitive>&, const ui::Rect& bounds) override {
        paints_.push_back({clipped(moved(bounds)), {}, true});
    }

    void push_clip(const ui::Rect& clip) override { clips_.push_back(intersect(clipped(moved(clip)), current_clip())); }
    void pop_clip() override { clips_.pop_back(); }
    void push_translation(ui::Vector v) override {
        offsets_.push_back({offset().x + v.x, offset().y + v.y});
    }
    void pop_translation() override { offsets_.pop_back(); }
    void push_rotation(ui::Point, float) override { offsets_.push_back(offset()); }
    void pop_rotation() override { offsets_.pop_back(); }

    ui::Size measure_text(const ui::TextSpec& text, ui::Size bounds) override {
        return measure_->measure_text(text, bounds);
    }
    float caret_x(const ui::TextSpec& text, std::size_t index) override { return measure_->caret_x(text, index); }
    std::size_t hit_caret(const ui::TextSpec& text, float x) override { return measure_->hit_caret(text, x); }
    ui::Font default_font() const override { return measure_->default_font(); }
    float default_size() const override { return measure_->default_size(); }

    // Starts a new frame: forgets the boxes of the last one (not the texts).
    void new_frame() {
        paints_.clear();
        clips_.clear();
        offsets_.clear();
    }

private:
    struct Paint {
        ui::Rect rect;
        ui::Color color;
        bool picture = false;
    };

    static ui::Rect intersect(ui::Rect a, ui::Rect b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    static bool contains(ui::Rect r, ui::Point p) {
        return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
    }
    // A straight-alpha colour over an opaque one.
    static ui::Color over(ui::Color top, ui::Color below) {
        const float a = std::clamp(top.a, 0.0f, 1.0f);
        return ui::Color::rgb(below.r + (top.r - below.r) * a, below.g + (top.g - below.g) * a,
                              below.b + (top.b - below.b) * a);
    }
    ui::Vector offset() const { return offsets_.empty() ? ui::Vector{0, 0} : offsets_.back(); }
    ui::Rect moved(ui::Rect r) const { return {r.x + offset().x, r.y + offset().y, r.width, r.height}; }
    ui::Rect current_clip() const { return clips_.empty() ? ui::Rect{-1e6f, -1e6f, 2e6f, 2e6f} : clips_.back(); }
    ui::Rect clipped(ui::Rect r) const { return intersect(r, current_clip()); }

    ui::Color window_;
    std::unique_ptr<ui::Renderer> measure_ = ui::make_measuring_renderer();
    std::vector<Paint> paints_;
    std::vector<ui::Rect> clips_;
    std::vector<ui::Vector> offsets_;
};

}  // namespace mesk::ordra_gui::test
