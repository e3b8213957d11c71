#include <mesk/ui/offscreen.hpp>

#include "qt_renderer.hpp"

#include <QApplication>
#include <QGuiApplication>

namespace mesk::ui {

void ensure_gui_application() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "mesk";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

std::unique_ptr<Renderer> make_measuring_renderer() {
    ensure_gui_application();
    return std::make_unique<QtRenderer>(nullptr, 1.0f);
}

RgbaImage render_to_image(UserInterface& ui, float scale, Cursor cursor, Color background, const DrawStyle& style) {
    ensure_gui_application();
    Size b = ui.bounds();
    int w = std::max(1, static_cast<int>(std::lround(b.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(b.height * scale)));
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(to_qcolor(background));
    {
        QPainter painter(&img);
        painter.scale(scale, scale);
        QtRenderer renderer(&painter, scale);
        ui.draw(renderer, style, cursor);
    }
    QImage out = img.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage result;
    result.width = static_cast<std::uint32_t>(w);
    result.height = static_cast<std::uint32_t>(h);
    result.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * w * 4, out.constScanLine(y),
                    static_cast<std::size_t>(w) * 4);
    return result;
}

RgbaImage render_element(const Element& element, Size bounds, float scale, Color background) {
    ensure_gui_application();
    QtRenderer measure(nullptr, scale);
    UserInterface ui(bounds);
    ui.rebuild(element, measure);
    return render_to_image(ui, scale, Cursor::unavailable(), background);
}

}  // namespace mesk::ui
