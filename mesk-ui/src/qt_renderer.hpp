#pragma once
// The QPainter renderer (private to the library).

#include <mesk/ui/primitive.hpp>
#include <mesk/ui/renderer.hpp>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QSvgRenderer;

namespace mesk::ui {

QFont to_qfont(const Font& font, float size);
QColor to_qcolor(Color c);
QString to_qstring(std::string_view s);
// UTF-8 byte index <-> UTF-16 index within `s`.
int utf16_index(std::string_view s, std::size_t byte_index);
std::size_t utf8_index(std::string_view s, int utf16);

// Caches shared by every renderer of a thread (text layouts, decoded images).
struct RenderCaches;
RenderCaches& thread_caches();

class QtRenderer final : public Renderer {
public:
    // Draws a primitive; the default draws its software path.
    using PrimitiveDrawer = std::function<void(QPainter&, const std::shared_ptr<Primitive>&, const Rect& bounds)>;

    explicit QtRenderer(QPainter* painter = nullptr, float scale = 1);
    // A whole frame that drew no primitive lets the kept software picture go
    // (and the pixels its primitive holds, a closed document's say).
    ~QtRenderer() override;
    QtRenderer(const QtRenderer&) = delete;
    QtRenderer& operator=(const QtRenderer&) = delete;
    void set_primitive_drawer(PrimitiveDrawer d) { primitive_drawer_ = std::move(d); }
    void set_default_font(Font f) { default_font_ = std::move(f); }
    void set_default_size(float s) { default_size_ = s; }
    PrimitiveStorage& storage() { return storage_; }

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
    Font default_font() const override { return default_font_; }
    float default_size() const override { return default_size_; }

    // Draws a primitive through its software path into the painter.
    static void draw_software(QPainter& painter, PrimitiveStorage& storage, const std::shared_ptr<Primitive>& p,
                              const Rect& bounds, float scale);

private:
    QPainter* painter_;
    float scale_;
    Font default_font_;
    float default_size_ = 16;
    PrimitiveDrawer primitive_drawer_;
    PrimitiveStorage storage_;
    bool drew_primitive_ = false;
};

}  // namespace mesk::ui
