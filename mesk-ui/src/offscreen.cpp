/*
 * Renders a user interface into an in-memory image, without a window. Each entry point that makes
 * a Qt object first ensures there is an application. A surface holds the image at device
 * resolution, draw() paints an interface that is already built, and read() copies out the pixels;
 * the two render functions run these steps in order.
 */
#include <mesk/ui/offscreen.hpp>

#include "qt_renderer.hpp"

#include <QApplication>
#include <QGuiApplication>

namespace mesk::ui {

void ensure_gui_application() {
    // An application made by the host program is kept, as Qt allows only one.
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they must live as long as it does. It is
    // never deleted here.
    static int argc = 1;
    static char name[] = "mesk";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

std::unique_ptr<Renderer> make_measuring_renderer() {
    ensure_gui_application();
    // With no painter this renderer serves for measuring, not drawing.
    return std::make_unique<QtRenderer>(nullptr, 1.0f);
}

struct OffscreenSurface::Impl {
    QImage image;  // ARGB32 premultiplied: the raster engine's fast paths
    float scale = 1;
};

OffscreenSurface::OffscreenSurface(Size logical, float scale) : impl_(std::make_unique<Impl>()) {
    ensure_gui_application();
    // At least one pixel, so an empty size still gives a valid image. A width of 10.4 at scale 1.5
    // is 15.6 and becomes 16.
    int w = std::max(1, static_cast<int>(std::lround(logical.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(logical.height * scale)));
    impl_->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    impl_->scale = scale;
}

OffscreenSurface::~OffscreenSurface() = default;

void OffscreenSurface::draw(UserInterface& ui, Cursor cursor, Color background, const DrawStyle& style) {
    impl_->image.fill(to_qcolor(background));
    QPainter painter(&impl_->image);
    // Lets the interface draw in logical units while the image holds scaled pixels.
    painter.scale(impl_->scale, impl_->scale);
    QtRenderer renderer(&painter, impl_->scale);
    ui.draw(renderer, style, cursor);
}

RgbaImage OffscreenSurface::read() const {
    // Undoes the premultiplied alpha and puts the bytes in R, G, B, A order.
    QImage out = impl_->image.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage result;
    result.width = static_cast<std::uint32_t>(out.width());
    result.height = static_cast<std::uint32_t>(out.height());
    result.pixels.reserve(static_cast<std::size_t>(out.width()) * out.height() * 4);
    for (int y = 0; y < out.height(); ++y) {
        const auto* row = out.constScanLine(y);
        result.pixels.insert(result.pixels.end(), row, row + static_cast<std::size_t>(out.width()) * 4);
    }
    return result;
}

RgbaImage render_to_image(UserInterface& ui, float scale, Cursor cursor, Color background, const DrawStyle& style) {
    OffscreenSurface surface(ui.bounds(), scale);
    surface.draw(ui, cursor, background, style);
    return surface.read();
}

RgbaImage render_element(const Element& element, Size bounds, float scale, Color background) {
    ensure_gui_application();
    QtRenderer measure(nullptr, scale);
    UserInterface ui(bounds);
    // The interface must be built before it is drawn; measuring uses the same scale as the
    // drawing.
    ui.rebuild(element, measure);
    return render_to_image(ui, scale, Cursor::unavailable(), background);
}

}  // namespace mesk::ui
