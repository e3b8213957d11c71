#include <mesk/ui/runtime.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>

#include "frame_record.hpp"
#include "qt_events.hpp"
#include "qt_renderer.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace mesk::ui {

namespace detail {
void log_foreign_message(const std::type_info& type) {
    mesk::log::error("mesk_ui::runtime", "dropped a message of foreign type {}", type.name());
}
}  // namespace detail

namespace {

constexpr const char* kTarget = "mesk_ui::runtime";

QSurfaceFormat gl_format() {
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setRenderableType(QSurfaceFormat::OpenGL);
    return f;
}

// A renderer that rasterises on the processor (Mesa's llvmpipe, softpipe,
// swrast). Its OpenGL window composes and sends the whole window on every
// frame, however little changed, where the raster surface sends only the
// rectangles drawn: a window on such a renderer takes the raster surface,
// unless QT_OPENGL=software asks for software OpenGL.
bool software_renderer(std::string_view renderer) {
    std::string name(renderer);
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view mark : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(mark) != std::string::npos) return true;
    return false;
}

bool opengl_available() {
    if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal") return false;
    QOpenGLContext context;
    context.setFormat(gl_format());
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    auto v = context.format().version();
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    context.doneCurrent();
    if (v < qMakePair(3, 3)) return false;
    if (software_renderer(renderer) && qgetenv("QT_OPENGL") != "software") {
        mesk::log::info(kTarget, "the OpenGL renderer \"{}\" draws on the processor: the window draws in software",
                        renderer);
        return false;
    }
    return true;
}

class SystemClipboard final : public Clipboard {
public:
    std::string read() override { return QGuiApplication::clipboard()->text().toStdString(); }
    void write(std::string text) override { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }

    std::expected<ClipboardImage, std::string> read_image() override {
        // Qt decodes what other programs offer (PNG and the like) under its
        // own allocation limit.
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull()) return std::unexpected(std::string("the clipboard holds no image"));
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        const auto w = static_cast<std::uint32_t>(rgba.width()), h = static_cast<std::uint32_t>(rgba.height());
        const auto bytes = checked_buffer_size(w, h, 4);
        if (rgba.isNull() || !bytes) return std::unexpected(std::string("the clipboard image is too large"));
        ClipboardImage out{std::vector<std::uint8_t>(*bytes), w, h};
        const std::size_t row = std::size_t(w) * 4;
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(out.bytes.data() + std::size_t(y) * row, rgba.constScanLine(int(y)), row);
        return out;
    }

    std::expected<void, std::string> write_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                 std::uint32_t height) override {
        if (auto size = clipboard_image_size(rgba.size(), width, height); !size) return std::unexpected(size.error());
        if (width > std::uint32_t(std::numeric_limits<int>::max() / 4) || height > std::uint32_t(std::numeric_limits<int>::max()))
            return std::unexpected(std::string("the image is too large for the clipboard"));
        // The clipboard keeps the image after this call: it gets its own copy.
        const QImage view(rgba.data(), int(width), int(height), int(width) * 4, QImage::Format_RGBA8888);
        QImage copy = view.copy();
        if (copy.isNull()) return std::unexpected(std::string("out of memory for the clipboard image"));
        auto* data = new QMimeData;
        data->setImageData(copy);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(data);  // takes the data over
        // X11 may refuse the selection (a stale event time); Qt only warns.
        if (clipboard->mimeData() != data) return std::unexpected(std::string("the system clipboard refused the image"));
        return {};
    }
};

class QtGpuContext final : public GpuContext {
public:
    QtGpuContext(QOpenGLExtraFunctions& f, unsigned fbo, int w, int h) : f_(f), fbo_(fbo), w_(w), h_(h) {}
    QOpenGLExtraFunctions& gl() override { return f_; }
    unsigned framebuffer() const override { return fbo_; }
    int framebuffer_width() const override { return w_; }
    int framebuffer_height() const override { return h_; }

private:
    QOpenGLExtraFunctions& f_;
    unsigned fbo_;
    int w_, h_;
};

WindowScreenshot to_screenshot(const QImage& image, float scale) {
    QImage img = image.convertToFormat(QImage::Format_RGBA8888);
    WindowScreenshot s;
    s.width = static_cast<std::uint32_t>(img.width());
    s.height = static_cast<std::uint32_t>(img.height());
    s.scale = scale;
    s.rgba.resize(static_cast<std::size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(s.rgba.data() + static_cast<std::size_t>(y) * img.width() * 4, img.constScanLine(y),
                    static_cast<std::size_t>(img.width()) * 4);
    return s;
}

}  // namespace

struct Inbox {
    std::mutex mutex;
    Runtime::Impl* impl = nullptr;
};

// Where a frame is drawn: the window's logical size and pixel ratio, and
// for the OpenGL surface the context and the frame buffer the frame is kept
// in.
struct PaintTarget {
    QSize size;
    float dpr = 1;
    // The part of the window the system asks for (software surface).
    const QRegion* system_region = nullptr;
    QOpenGLContext* gl = nullptr;
    unsigned framebuffer = 0;
    // The frame buffer lost the last frame (new, or a new size).
    bool fresh = false;
};

struct Painted {
    Interaction interaction = Interaction::None;
    // What the frame drew again; empty when it drew the whole window.
    QRegion drawn;
};

class HostHooks {
public:
    virtual ~HostHooks() = default;
    virtual void host_event(Event e) = 0;
    // Paints a frame; returns the cursor the widgets ask for and what was drawn.
    virtual Painted host_paint(QPainter& painter, const PaintTarget& target) = 0;
    // Whether a close request from the window manager closes the window.
    virtual bool accept_close() = 0;
};

// The window as the runtime sees it, whichever surface draws it.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Asks for a frame that draws `region` again (the whole window when null);
    // `at_once`: a timer's frame, which no input joins, drawn now rather
    // than at the system's next frame (one wake-up less).
    virtual void ask_frame(const QRegion* region, bool at_once = false) = 0;
    virtual QSize logical_size() const = 0;
    virtual float pixel_ratio() const = 0;
    virtual QImage grab_frame() = 0;
    virtual QWindow* native_window() = 0;
    virtual WId native_id() = 0;
    virtual void dress(const QString& title, bool frameless, QSize size, const QIcon& icon) = 0;
    virtual void show_window() = 0;
    virtual void show_minimized() = 0;
    virtual void show_normal() = 0;
    virtual void show_maximized() = 0;
    virtual void show_full_screen() = 0;
    virtual bool maximized() const = 0;
    // A close asked for by the program itself always goes through.
    virtual void close_now() = 0;
};

// The events of the window, the same for both surfaces: a QWidget painted
// by the raster engine, or a native OpenGL QWindow. (The OpenGL surface is a
// window of its own, not a widget: a widget composes and sends the whole
// window on every frame.)
template <class Base>
class Host : public Base, public WindowHost {
    static constexpr bool kWidget = std::is_same_v<Base, QWidget>;

public:
    explicit Host(HostHooks& hooks) : hooks_(hooks) {
        if constexpr (kWidget) {
            this->setMouseTracking(true);
            this->setAttribute(Qt::WA_InputMethodEnabled, true);
            this->setAttribute(Qt::WA_AcceptTouchEvents, true);
            this->setFocusPolicy(Qt::StrongFocus);
            this->setAttribute(Qt::WA_OpaquePaintEvent, true);
        }
    }

    QSize logical_size() const override { return this->size(); }
    float pixel_ratio() const override {
        if constexpr (kWidget) return static_cast<float>(this->devicePixelRatioF());
        else return static_cast<float>(this->devicePixelRatio());
    }
    QWindow* native_window() override {
        if constexpr (kWidget) return this->windowHandle();
        else return this;
    }
    WId native_id() override { return this->winId(); }
    void dress(const QString& title, bool frameless, QSize size, const QIcon& icon) override {
        if constexpr (kWidget) {
            this->setWindowTitle(title);
            if (frameless) this->setWindowFlag(Qt::FramelessWindowHint, true);
            if (!icon.isNull()) this->setWindowIcon(icon);
        } else {
            this->setTitle(title);
            if (frameless) this->setFlag(Qt::FramelessWindowHint, true);
            if (!icon.isNull()) this->setIcon(icon);
        }
        this->resize(size);
    }
    void show_window() override { this->show(); }
    void show_minimized() override { this->showMinimized(); }
    void show_normal() override { this->showNormal(); }
    void show_maximized() override { this->showMaximized(); }
    void show_full_screen() override { this->showFullScreen(); }
    bool maximized() const override { return states() & Qt::WindowMaximized; }
    void close_now() override {
        closing_ = true;
        this->close();
    }

protected:
    Qt::WindowStates states() const {
        if constexpr (kWidget) return this->windowState();
        else return this->windowStates();
    }
    void painted(const Painted& p) {
        interaction_ = p.interaction;
        update_cursor();
    }
    // A frameless window keeps the usual resizing by its edges.
    Qt::Edges edges_at(QPointF p) const {
        Qt::Edges e;
        bool top_level = true;
        if constexpr (kWidget) top_level = this->isWindow();
        if (states() & (Qt::WindowMaximized | Qt::WindowFullScreen) || !top_level ||
            !this->window_flags().testFlag(Qt::FramelessWindowHint))
            return e;
        constexpr double band = 5;
        if (p.x() < band) e |= Qt::LeftEdge;
        if (p.x() >= this->width() - band) e |= Qt::RightEdge;
        if (p.y() < band) e |= Qt::TopEdge;
        if (p.y() >= this->height() - band) e |= Qt::BottomEdge;
        return e;
    }
    Qt::WindowFlags window_flags() const {
        if constexpr (kWidget) return this->windowFlags();
        else return this->flags();
    }
    // The pointer's place is the one its last event told: asking the system
    // for it after every frame would cost a round trip to the display.
    void update_cursor() {
        Qt::Edges e = pointer_ ? edges_at(*pointer_) : Qt::Edges();
        Qt::CursorShape shape = to_cursor_shape(interaction_);
        if (e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge)) shape = Qt::SizeFDiagCursor;
        else if (e == (Qt::RightEdge | Qt::TopEdge) || e == (Qt::LeftEdge | Qt::BottomEdge)) shape = Qt::SizeBDiagCursor;
        else if (e & (Qt::LeftEdge | Qt::RightEdge)) shape = Qt::SizeHorCursor;
        else if (e & (Qt::TopEdge | Qt::BottomEdge)) shape = Qt::SizeVerCursor;
        if (this->cursor().shape() != shape) this->setCursor(shape);
    }
    void resizeEvent(QResizeEvent* e) override {
        Base::resizeEvent(e);
        hooks_.host_event(window::Resized{Size{static_cast<float>(this->width()), static_cast<float>(this->height())}});
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        pointer_ = e->position();
        note_modifiers(e->modifiers());
        hooks_.host_event(mouse::CursorMoved{Point{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())}});
        update_cursor();
    }
    void mousePressEvent(QMouseEvent* e) override {
        pointer_ = e->position();
        if (e->button() == Qt::LeftButton) {
            if (Qt::Edges edges = edges_at(e->position()); edges && native_window()) {
                native_window()->startSystemResize(edges);
                return;
            }
        }
        note_modifiers(e->modifiers());
        hooks_.host_event(mouse::CursorMoved{Point{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())}});
        hooks_.host_event(mouse::ButtonPressed{to_button(e->button()), std::chrono::steady_clock::now()});
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pointer_ = e->position();
        note_modifiers(e->modifiers());
        hooks_.host_event(mouse::ButtonReleased{to_button(e->button())});
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!e->pixelDelta().isNull()) {
            hooks_.host_event(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels,
                                                   Vector{static_cast<float>(e->pixelDelta().x()), static_cast<float>(e->pixelDelta().y())}});
        } else {
            hooks_.host_event(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Lines,
                                                   Vector{e->angleDelta().x() / 120.0f, e->angleDelta().y() / 120.0f}});
        }
    }
    void send_modifiers(Modifiers mods) {
        modifiers_ = mods;
        hooks_.host_event(keyboard::ModifiersChanged{mods});
    }
    // A key event names the modifier of the key's symbol, which is not always
    // the one the key holds: Alt pressed after Shift sends Meta_L on the
    // usual X layouts while the key still holds Alt. The pointer's events
    // carry the modifiers really held, so a drag sees them as they are.
    void note_modifiers(Qt::KeyboardModifiers held) {
        const Modifiers mods = to_modifiers(held);
        if (mods.bits != modifiers_.bits) send_modifiers(mods);
    }
    void keyPressEvent(QKeyEvent* e) override {
        Modifiers mods = to_modifiers(e->modifiers());
        if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta)
            send_modifiers(mods);
        std::string text;
        if (!e->text().isEmpty() && e->text()[0].isPrint()) text = e->text().toStdString();
        hooks_.host_event(keyboard::KeyPressed{to_key(*e), mods, std::move(text), e->isAutoRepeat()});
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        Modifiers mods = to_modifiers(e->modifiers());
        if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta)
            send_modifiers(mods);
        hooks_.host_event(keyboard::KeyReleased{to_key(*e), mods});
    }
    void input_method(QInputMethodEvent* e) {
        if (!e->commitString().isEmpty()) hooks_.host_event(input_method::Commit{e->commitString().toStdString()});
        hooks_.host_event(input_method::Preedit{e->preeditString().toStdString(), 0});
    }
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        hooks_.host_event(window::Focused{});
    }
    void focusOutEvent(QFocusEvent* e) override {
        Base::focusOutEvent(e);
        hooks_.host_event(window::Unfocused{});
    }
    void closeEvent(QCloseEvent* e) override {
        if (closing_ || hooks_.accept_close()) {
            Base::closeEvent(e);
            return;
        }
        hooks_.host_event(window::CloseRequested{});
        e->ignore();
    }

    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: {
                auto* te = static_cast<QTouchEvent*>(e);
                for (const auto& p : te->points()) {
                    Point pos{static_cast<float>(p.position().x()), static_cast<float>(p.position().y())};
                    auto id = static_cast<std::uint64_t>(p.id());
                    if (e->type() == QEvent::TouchCancel) hooks_.host_event(touch::FingerLost{id, pos});
                    else if (p.state() == QEventPoint::Pressed) hooks_.host_event(touch::FingerPressed{id, pos});
                    else if (p.state() == QEventPoint::Released) hooks_.host_event(touch::FingerLifted{id, pos});
                    else if (p.state() == QEventPoint::Updated) hooks_.host_event(touch::FingerMoved{id, pos});
                }
                e->accept();
                return true;
            }
            case QEvent::Enter:
                pointer_ = static_cast<QEnterEvent*>(e)->position();
                hooks_.host_event(mouse::CursorEntered{});
                break;
            case QEvent::Leave:
                pointer_.reset();
                hooks_.host_event(mouse::CursorLeft{});
                break;
            case QEvent::InputMethod: input_method(static_cast<QInputMethodEvent*>(e)); return true;
            case QEvent::InputMethodQuery:
                // A native window is its own focus object: it tells the
                // input method that it takes text.
                if constexpr (!kWidget) {
                    auto* query = static_cast<QInputMethodQueryEvent*>(e);
                    if (query->queries() & Qt::ImEnabled) query->setValue(Qt::ImEnabled, true);
                    query->accept();
                    return true;
                }
                break;
            default: break;
        }
        return Base::event(e);
    }

    HostHooks& hooks_;

private:
    bool closing_ = false;
    Interaction interaction_ = Interaction::None;
    // Where the pointer is over the window; none once it left.
    std::optional<QPointF> pointer_;
    // The modifiers last sent to the application.
    Modifiers modifiers_{};
};

// The software surface: the system tells each frame the region it draws.
class RasterHost final : public Host<QWidget> {
public:
    explicit RasterHost(HostHooks& hooks) : Host<QWidget>(hooks) {}
    void ask_frame(const QRegion* region, bool) override {
        if (region) update(*region);
        else update();
    }
    QImage grab_frame() override { return grab().toImage(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        PaintTarget target{size(), pixel_ratio(), &e->region()};
        painted(hooks_.host_paint(painter, target));
    }
};

// glXCopySubBufferMESA: sends a rectangle of the back buffer to the window.
using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);

// The OpenGL surface: a native window whose frames draw over the last one,
// so that a frame of a few rectangles draws only those. On a renderer that
// draws on the processor, where GLX can send part of the window
// (GLX_MESA_copy_sub_buffer), frames are drawn straight into the back
// buffer, which is never swapped and so keeps the last frame, and only the
// rectangles drawn go to the screen; elsewhere a frame buffer of its own
// keeps the frame, which is copied whole to the back buffer and swapped.
class GlHost final : public Host<QWindow> {
public:
    explicit GlHost(HostHooks& hooks) : Host<QWindow>(hooks) {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format = gl_format();
        // The painter clips through the stencil buffer.
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        setFormat(format);
    }
    ~GlHost() override {
        if (context_.isValid() && handle() && context_.makeCurrent(this)) {
            device_.reset();
            kept_.reset();
            context_.doneCurrent();
        }
    }

    void ask_frame(const QRegion*, bool at_once) override {
        frame_asked_ = true;
        if (at_once && isExposed()) draw(true);
        else requestUpdate();
    }

    QImage grab_frame() override {
        if ((!drawn_ || frame_asked_) && !draw(isExposed())) return {};
        if (!context_.makeCurrent(this)) return {};
        QImage image;
        if (kept_) {
            image = kept_->toImage();
        } else {
            // The back buffer, rows from the bottom.
            auto* f = context_.extraFunctions();
            const QSize px = drawn_size_;
            image = QImage(px, QImage::Format_RGBA8888);
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, context_.defaultFramebufferObject());
            f->glReadBuffer(GL_BACK);
            f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            f->glReadPixels(0, 0, px.width(), px.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
            image.mirror(false, true);
        }
        image.setDevicePixelRatio(pixel_ratio());
        return image;
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (!isExposed()) return;
        // The screen lost what the window showed: send all of it.
        send_all_ = true;
        if (!drawn_ || frame_asked_ || drawn_size_ != pixels()) draw(true);
        else if (context_.makeCurrent(this)) present({});
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest) {
            // A hidden window draws once it shows again.
            if (frame_asked_ && isExposed()) draw(true);
            return true;
        }
        return Host<QWindow>::event(e);
    }

private:
    // The painter's target; the engine binds it again after native painting.
    class Device final : public QOpenGLPaintDevice {
    public:
        Device(QOpenGLContext& context, unsigned framebuffer, QSize size)
            : QOpenGLPaintDevice(size), context_(context), framebuffer_(framebuffer) {}
        void ensureActiveTarget() override { context_.functions()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

    private:
        QOpenGLContext& context_;
        unsigned framebuffer_;
    };

    bool make_current() {
        if (!handle()) create();
        if (context_.isValid()) return context_.makeCurrent(this);
        context_.setFormat(requestedFormat());
        if (!context_.create() || !context_.makeCurrent(this)) {
            mesk::log::error(kTarget, "the window's OpenGL context could not be made");
            return false;
        }
        // A renderer that draws on the processor has no swap to wait for and
        // sends every frame it presents to the X server pixel by pixel: there
        // only the rectangles drawn are sent. A graphics card swaps whole
        // frames in step with the screen.
        const auto* name = reinterpret_cast<const char*>(context_.functions()->glGetString(GL_RENDERER));
        copy_sub_buffer_ = nullptr;
        if (software_renderer(name ? name : "") && context_.nativeInterface<QNativeInterface::QGLXContext>()) {
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            using QueryExtensions = const char* (*)(void*, int);
            auto query = reinterpret_cast<QueryExtensions>(context_.getProcAddress("glXQueryExtensionsString"));
            const char* extensions = x11 && x11->display() && query ? query(x11->display(), 0) : nullptr;
            if (extensions && std::string_view(extensions).find("GLX_MESA_copy_sub_buffer") != std::string_view::npos) {
                display_ = x11->display();
                copy_sub_buffer_ = reinterpret_cast<CopySubBuffer>(context_.getProcAddress("glXCopySubBufferMESA"));
            }
        }
        mesk::log::info(kTarget, "the OpenGL window sends {}",
                        copy_sub_buffer_ ? "the rectangles drawn" : "whole frames");
        return true;
    }

    QSize pixels() const {
        const float r = pixel_ratio();
        return QSize(std::max(1, static_cast<int>(std::lround(width() * r))),
                     std::max(1, static_cast<int>(std::lround(height() * r))));
    }

    // Draws the frame asked for over the last one and, when `show`, sends
    // what it drew to the screen.
    bool draw(bool show) {
        if (!make_current()) return false;
        frame_asked_ = false;
        const QSize px = pixels();
        // A new size leaves nothing of the last frame.
        bool fresh = !drawn_ || drawn_size_ != px;
        unsigned framebuffer = context_.defaultFramebufferObject();
        if (!copy_sub_buffer_) {
            if (!kept_ || kept_->size() != px) {
                device_.reset();
                kept_ = std::make_unique<QOpenGLFramebufferObject>(px, QOpenGLFramebufferObject::CombinedDepthStencil);
                fresh = true;
            }
            framebuffer = kept_->handle();
        }
        if (!device_ || fresh) device_ = std::make_unique<Device>(context_, framebuffer, px);
        device_->setSize(px);
        device_->setDevicePixelRatio(pixel_ratio());
        context_.functions()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        Painted p;
        {
            QPainter painter(device_.get());
            PaintTarget target{size(), pixel_ratio(), nullptr, &context_, framebuffer, fresh};
            p = hooks_.host_paint(painter, target);
        }
        drawn_ = true;
        drawn_size_ = px;
        painted(p);
        if (show) present(p.drawn);
        return true;
    }

    // Sends `region` of the frame (all of it when empty) to the screen.
    void present(const QRegion& region) {
        auto* f = context_.extraFunctions();
        const QSize px = drawn_size_;
        const float r = pixel_ratio();
        if (!copy_sub_buffer_) {
            f->glDisable(GL_SCISSOR_TEST);
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_->handle());
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_.defaultFramebufferObject());
            f->glBlitFramebuffer(0, 0, px.width(), px.height(), 0, 0, px.width(), px.height(), GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
            context_.swapBuffers(this);
            f->glBindFramebuffer(GL_FRAMEBUFFER, kept_->handle());
            send_all_ = false;
            return;
        }
        f->glFlush();
        if (send_all_ || region.isEmpty()) {
            copy_sub_buffer_(display_, winId(), 0, 0, px.width(), px.height());
            send_all_ = false;
            return;
        }
        for (const QRect& l : region) {
            // GL counts rows from the bottom.
            const int x0 = static_cast<int>(std::floor(l.x() * r)), y0 = static_cast<int>(std::floor(l.y() * r));
            const int x1 = static_cast<int>(std::ceil((l.x() + l.width()) * r));
            const int y1 = static_cast<int>(std::ceil((l.y() + l.height()) * r));
            const QRect d = QRect(x0, px.height() - y1, x1 - x0, y1 - y0).intersected(QRect(QPoint(0, 0), px));
            if (!d.isEmpty()) copy_sub_buffer_(display_, winId(), d.x(), d.y(), d.width(), d.height());
        }
    }

    QOpenGLContext context_;
    // The frame, where the back buffer cannot keep it.
    std::unique_ptr<QOpenGLFramebufferObject> kept_;
    std::unique_ptr<Device> device_;
    CopySubBuffer copy_sub_buffer_ = nullptr;
    void* display_ = nullptr;
    bool drawn_ = false;
    QSize drawn_size_;
    bool frame_asked_ = true;
    bool send_all_ = true;
};

struct Runtime::Impl final : HostHooks {
    struct Running {
        std::unique_ptr<QTimer> timer;
        std::shared_ptr<Msg> message;
        std::shared_ptr<std::function<bool()>> changed;  // of a timer that asks first
        std::shared_ptr<std::vector<Rect>> region;  // of a repaint timer
        Subscription::Listener listener;
        bool is_listener = false;
    };

    ProgramBase& program;
    WindowSettings settings;
    UserInterface ui;
    QtRenderer measure;
    std::vector<Event> events;
    std::deque<Msg> messages;
    bool scheduled = false;
    bool processing = false;
    bool dirty = true;
    Cursor cursor;
    std::map<std::string, Running> running;
    std::vector<std::unique_ptr<Operation>> operations;
    std::vector<window_action::Action> window_actions;
    std::unique_ptr<QObject> context;
    std::unique_ptr<WindowHost> host;
    bool gl = false;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    MemoryClipboard memory_clipboard;
    SystemClipboard system_clipboard;
    PrimitiveStorage gpu_storage;
    std::function<FileDialogAnswer(const FileDialogRequest&)> file_dialog_script;
    std::vector<QPointer<QFileDialog>> file_dialogs;
    // What the next frame must draw: everything, or only the rectangles
    // repaint timers asked for since the last frame (OpenGL surface; the
    // software surface is told its region by the system).
    bool full_repaint = true;
    QRegion partial_repaint;
    QSize painted_size;
    // What the frame on screen (or asked for) draws, to tell what the next
    // one changes.
    std::optional<FrameRecord> shown_record;

    Impl(ProgramBase& p, WindowSettings s) : program(p), settings(std::move(s)), ui(settings.size) {
        ensure_gui_application();
        measure.set_default_font(settings.default_font);
        measure.set_default_size(settings.default_text_size);
        context = std::make_unique<QObject>();
        inbox->impl = this;
        diff_subscriptions(program.subscription());
        ui.rebuild(program.view(), measure);
        dirty = false;
    }

    ~Impl() override {
        {
            std::lock_guard lock(inbox->mutex);
            inbox->impl = nullptr;
        }
        running.clear();
        for (auto& dialog : file_dialogs)
            if (dialog) delete dialog.data();
        host.reset();
    }

    // Shows the platform's dialog without a parent window and without
    // waiting for it: the event loop goes on, and the dialog's one answer
    // comes back as a message when it closes.
    void show_file_dialog(Task::FileDialog& a, std::vector<std::shared_ptr<std::atomic<bool>>> aborts) {
        const FileDialogRequest& request = *a.request;
        if (!host) {
            FileDialogAnswer answer = file_dialog_script ? file_dialog_script(request) : FileDialogAnswer{};
            bool aborted = false;
            for (const auto& f : aborts) aborted = aborted || f->load();
            if (!aborted) messages.push_back(a.to_message(answer));
            return;
        }
        auto* dialog = new QFileDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (request.title) dialog->setWindowTitle(QString::fromStdString(*request.title));
        const bool save = request.kind == FileDialogKind::SaveFile;
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QStringList filters;
        for (const auto& f : request.filters) filters << QString::fromStdString(qt_name_filter(f));
        if (!filters.isEmpty()) {
            dialog->setNameFilters(filters);
            dialog->selectNameFilter(filters.front());
        }
        if (request.folder && !request.folder->empty())
            dialog->setDirectory(QString::fromStdString(request.folder->string()));
        if (request.file_name) dialog->selectFile(QString::fromStdString(*request.file_name));
        std::weak_ptr<Inbox> weak = inbox;
        auto reply = std::make_shared<std::function<Msg(const FileDialogAnswer&)>>(std::move(a.to_message));
        // finished() comes once, for Accept as for Reject and closing.
        QObject::connect(dialog, &QFileDialog::finished, context.get(), [dialog, weak, reply, aborts](int result) {
            FileDialogAnswer answer;
            const QStringList chosen = dialog->selectedFiles();
            if (result == QDialog::Accepted && !chosen.isEmpty())
                answer.path = std::filesystem::path(chosen.front().toStdString());
            post(weak, (*reply)(answer), aborts);
        });
        file_dialogs.push_back(dialog);
        std::erase_if(file_dialogs, [](const QPointer<QFileDialog>& d) { return d.isNull(); });
        dialog->show();
    }

    Clipboard& clipboard() { return host ? static_cast<Clipboard&>(system_clipboard) : memory_clipboard; }

    void schedule() {
        if (scheduled) return;
        scheduled = true;
        QTimer::singleShot(0, context.get(), [this] { process(); });
    }

    bool accept_close() override {
        if (settings.exit_on_close_request) events.push_back(window::CloseRequested{});
        return settings.exit_on_close_request;
    }

    void host_event(Event e) override {
        // A file dialog stands for the window while it is open: a key meant
        // for it must not run a shortcut or type into a field behind it.
        // Releases and modifier changes still come, so no key stays held.
        if (file_dialog_open() && (event_as<keyboard::KeyPressed>(e) || event_as<input_method::Commit>(e) ||
                                   event_as<input_method::Preedit>(e)))
            return;
        events.push_back(std::move(e));
        schedule();
    }

    bool file_dialog_open() {
        std::erase_if(file_dialogs, [](const QPointer<QFileDialog>& d) { return d.isNull() || !d->isVisible(); });
        return !file_dialogs.empty();
    }

    // Posts a message from any thread into the queue, unless aborted.
    static void post(const std::weak_ptr<Inbox>& weak, Msg m, std::vector<std::shared_ptr<std::atomic<bool>>> aborts) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, m = std::move(m), aborts = std::move(aborts)]() mutable {
                for (const auto& a : aborts)
                    if (a->load()) return;
                auto inbox = weak.lock();
                if (!inbox || !inbox->impl) return;
                inbox->impl->messages.push_back(std::move(m));
                inbox->impl->schedule();
            },
            Qt::QueuedConnection);
    }

    void run_task(Task task) {
        for (auto& entry : task.entries()) {
            if (entry.is_aborted()) continue;
            auto aborts = entry.aborts;
            std::visit(
                [&](auto& a) {
                    using T = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<T, Task::Ready>) {
                        messages.push_back(std::move(a.message));
                    } else if constexpr (std::is_same_v<T, Task::Delayed>) {
                        std::weak_ptr<Inbox> weak = inbox;
                        QTimer::singleShot(a.delay, context.get(), [weak, m = std::move(a.message), aborts]() mutable {
                            for (const auto& f : aborts)
                                if (f->load()) return;
                            if (auto in = weak.lock(); in && in->impl) {
                                in->impl->messages.push_back(std::move(m));
                                in->impl->schedule();
                            }
                        });
                    } else if constexpr (std::is_same_v<T, Task::Work>) {
                        std::weak_ptr<Inbox> weak = inbox;
                        QThreadPool::globalInstance()->start([weak, run = std::move(a.run), aborts]() mutable {
                            for (const auto& f : aborts)
                                if (f->load()) return;
                            post(weak, run(), aborts);
                        });
                    } else if constexpr (std::is_same_v<T, Task::Stream>) {
                        std::weak_ptr<Inbox> weak = inbox;
                        std::thread([weak, run = std::move(a.run), aborts]() mutable {
                            struct Sender final : StreamSender {
                                std::weak_ptr<Inbox> weak;
                                std::vector<std::shared_ptr<std::atomic<bool>>> aborts;
                                void send(Msg m) override {
                                    if (!is_aborted()) post(weak, std::move(m), aborts);
                                }
                                bool is_aborted() const override {
                                    for (const auto& f : aborts)
                                        if (f->load()) return true;
                                    return weak.expired();
                                }
                            } sender;
                            sender.weak = weak;
                            sender.aborts = aborts;
                            run(sender);
                        }).detach();
                    } else if constexpr (std::is_same_v<T, Task::WidgetOperation>) {
                        operations.push_back(a.make());
                    } else if constexpr (std::is_same_v<T, Task::Window>) {
                        window_actions.push_back(std::move(a.action));
                    } else if constexpr (std::is_same_v<T, Task::ClipboardAccess>) {
                        // run_task runs on the GUI thread, where the system clipboard lives.
                        Task next = a.run(clipboard());
                        for (auto& e : next.entries()) e.aborts.insert(e.aborts.end(), aborts.begin(), aborts.end());
                        run_task(std::move(next));
                    } else if constexpr (std::is_same_v<T, Task::FileDialog>) {
                        show_file_dialog(a, aborts);
                    }
                },
                entry.action);
        }
    }

    void diff_subscriptions(Subscription subs) {
        std::map<std::string, const Subscription::Recipe*> wanted;
        for (const auto& r : subs.recipes()) wanted.emplace(r.identity, &r);
        for (auto it = running.begin(); it != running.end();) {
            if (!wanted.count(it->first)) it = running.erase(it);
            else ++it;
        }
        for (auto& [id, recipe] : wanted) {
            auto it = running.find(id);
            if (auto* repaint = std::get_if<Subscription::Repaint>(&recipe->kind)) {
                if (it != running.end()) {
                    *it->second.region = repaint->region;  // keep the phase, take the latest region
                    continue;
                }
                Running r;
                r.region = std::make_shared<std::vector<Rect>>(repaint->region);
                r.timer = std::make_unique<QTimer>();
                r.timer->setInterval(repaint->interval);
                // Nobody needs these frames on the dot: the system may fold
                // the wake-up into others.
                r.timer->setTimerType(Qt::CoarseTimer);
                auto region = r.region;
                QObject::connect(r.timer.get(), &QTimer::timeout, context.get(),
                                 [this, region] { repaint_region(*region, true); });
                r.timer->start();
                running.emplace(id, std::move(r));
                continue;
            }
            if (auto* timer = std::get_if<Subscription::Timer>(&recipe->kind)) {
                if (it != running.end()) {
                    // Keep the phase, take the latest message and condition.
                    *it->second.message = timer->message;
                    *it->second.changed = timer->changed;
                    continue;
                }
                Running r;
                r.message = std::make_shared<Msg>(timer->message);
                r.changed = std::make_shared<std::function<bool()>>(timer->changed);
                r.timer = std::make_unique<QTimer>();
                r.timer->setInterval(timer->interval);
                r.timer->setTimerType(Qt::PreciseTimer);
                auto msg = r.message;
                auto changed = r.changed;
                QObject::connect(r.timer.get(), &QTimer::timeout, context.get(), [this, msg, changed] {
                    if (*changed && !(*changed)()) return;
                    messages.push_back(*msg);
                    schedule();
                });
                r.timer->start();
                running.emplace(id, std::move(r));
            } else {
                const auto& l = std::get<Subscription::Listener>(recipe->kind);
                if (it != running.end()) {
                    it->second.listener = l;
                    continue;
                }
                Running r;
                r.listener = l;
                r.is_listener = true;
                running.emplace(id, std::move(r));
            }
        }
    }

    static bool starts_or_ends_a_drag(const Event& e) {
        return event_as<mouse::ButtonPressed>(e) || event_as<mouse::ButtonReleased>(e) ||
               event_as<touch::FingerPressed>(e) || event_as<touch::FingerLifted>(e);
    }

    // Runs the queued messages, then takes the listeners and the view of the
    // state they leave.
    void settle() {
        if (!messages.empty()) ui.release_root();
        std::size_t guard = 0;
        while (!messages.empty() && guard++ < 100000) {
            Msg m = std::move(messages.front());
            messages.pop_front();
            run_task(program.update(std::move(m)));
        }
        diff_subscriptions(program.subscription());
        ui.rebuild(program.view(), measure);
        dirty = false;
    }

    void process() {
        if (processing) return;
        processing = true;
        scheduled = false;

        std::vector<Event> batch;
        batch.swap(events);
        std::vector<Msg> produced;
        bool settled_early = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Event& e = batch[i];
            if (auto* m = event_as<mouse::CursorMoved>(e)) cursor = Cursor::at(m->position);
            if (event_as<mouse::CursorLeft>(e)) cursor = Cursor::unavailable();
            if (auto* r = event_as<window::Resized>(e)) ui.resize(r->size, measure);
            Status status = ui.update(e, cursor, measure, clipboard(), produced);
            for (auto& [id, run] : running)
                if (run.is_listener && run.listener.on_event)
                    if (auto m = run.listener.on_event(e, status)) produced.push_back(std::move(*m));
            // A press or a release may start or end a drag, which changes what
            // the next events of the batch mean (the listeners that take them,
            // the widgets under them): they see the state it left.
            if (!produced.empty() && i + 1 < batch.size() && starts_or_ends_a_drag(e)) {
                for (auto& m : produced) messages.push_back(std::move(m));
                produced.clear();
                settle();
                settled_early = true;
            }
        }
        for (auto& m : produced) messages.push_back(std::move(m));

        const bool settle_now = dirty || !messages.empty();
        if (settle_now) settle();
        const bool changed = settled_early || settle_now;
        bool operated = false;
        while (!operations.empty()) {
            auto ops = std::move(operations);
            operations.clear();
            for (auto& op : ops) {
                std::unique_ptr<Operation> current = std::move(op);
                for (int steps = 0; current && steps < 8; ++steps) {
                    ui.operate(measure, *current);
                    current = current->next();
                }
            }
            operated = true;
        }
        if (operated) ui.resize(ui.bounds(), measure);
        // Any input may change how widgets look (hover, pressed), so a batch
        // of events always repaints the whole window. A change that came by
        // messages alone (work's progress, a timer) draws again only what
        // looks different from the frame shown.
        if (host && (changed || operated || !batch.empty() || ui.redraw_requested())) {
            // (A rebuild always asks the widgets for a redraw: only events
            // and operations tell of a change the view does not show.)
            const bool by_messages = batch.empty() && !operated;
            FrameRecord next = record_frame();
            std::optional<std::vector<Rect>> areas;
            if (by_messages && shown_record) areas = changed_areas(*shown_record, next);
            shown_record = std::move(next);
            if (areas) {
                repaint_region(*areas);
            } else {
                full_repaint = true;
                host->ask_frame(nullptr);
            }
        }
        auto actions = std::move(window_actions);
        window_actions.clear();
        for (auto& a : actions) run_window_action(a);

        processing = false;
        if (!events.empty() || !messages.empty()) schedule();
    }

    float scale() const { return host ? host->pixel_ratio() : 1.0f; }

    // Asks for a frame that draws only `rects` (whole pixels around them),
    // drawn at once for a repaint timer.
    void repaint_region(const std::vector<Rect>& rects, bool at_once = false) {
        if (!host) return;
        QRegion region;
        for (const Rect& r : rects) {
            if (!(r.width > 0) || !(r.height > 0)) continue;
            const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
            const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
            region += QRect(x0, y0, x1 - x0, y1 - y0);
        }
        region &= QRect(QPoint(0, 0), host->logical_size());
        if (region.isEmpty()) return;
        partial_repaint += region;
        host->ask_frame(&region, at_once);
    }

    // The window's background and default text colour for this frame: the
    // program's base theme when it names one, else the window settings.
    std::pair<Color, DrawStyle> frame_look() {
        if (auto theme = program.base_theme()) {
            const BaseThemeColors colors = base_theme_colors(*theme);
            return {colors.background, DrawStyle{colors.text}};
        }
        return {settings.background, DrawStyle{}};
    }

    // What the current view draws, as a frame of the window would.
    FrameRecord record_frame() {
        const auto [background, style] = frame_look();
        RecordingRenderer recorder(measure, ui.bounds());
        ui.draw(recorder, style, cursor);
        return FrameRecord{ui.bounds(), background, style.text_color, std::move(recorder).take()};
    }

    RgbaImage render_frame() {
        const auto [background, style] = frame_look();
        return render_to_image(ui, 1.0f, cursor, background, style);
    }

    WindowScreenshot screenshot() {
        if (host) {
            return to_screenshot(host->grab_frame(), scale());
        }
        RgbaImage frame = render_frame();
        WindowScreenshot s;
        s.width = frame.width;
        s.height = frame.height;
        s.rgba = std::move(frame.pixels);
        return s;
    }

    void run_window_action(window_action::Action& action) {
        std::visit(
            [&](auto& a) {
                using T = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<T, window_action::Screenshot>) {
                    messages.push_back(a.to_message(screenshot()));
                    schedule();
                } else if constexpr (std::is_same_v<T, window_action::GetId>) {
                    messages.push_back(a.to_message(host ? static_cast<WindowId>(host->native_id()) : 0));
                    schedule();
                } else if (host) {
                    if constexpr (std::is_same_v<T, window_action::Drag>) {
                        if (auto* w = host->native_window()) w->startSystemMove();
                    } else if constexpr (std::is_same_v<T, window_action::Minimize>) {
                        if (a.minimized) host->show_minimized();
                        else host->show_normal();
                    } else if constexpr (std::is_same_v<T, window_action::ToggleMaximize>) {
                        if (host->maximized()) host->show_normal();
                        else host->show_maximized();
                    } else if constexpr (std::is_same_v<T, window_action::SetFullscreen>) {
                        if (a.fullscreen) host->show_full_screen();
                        else host->show_normal();
                    } else if constexpr (std::is_same_v<T, window_action::Close>) {
                        host->close_now();
                    }
                }
            },
            action);
    }

    Painted host_paint(QPainter& painter, const PaintTarget& target) override {
        const float dpr = target.dpr;
        const bool with_gl = target.gl != nullptr;
        const QRect whole(QPoint(0, 0), target.size);
        // A frame of a few rectangles: everything is drawn clipped to them
        // (the frame buffer keeps the rest). A new size or any other change
        // draws the whole window.
        QRegion clip_region;
        if (with_gl) {
            if (!full_repaint && !target.fresh && target.size == painted_size) clip_region = partial_repaint & whole;
        } else if (target.system_region && *target.system_region != QRegion(whole)) {
            clip_region = *target.system_region;
        }
        full_repaint = false;
        partial_repaint = QRegion();
        painted_size = target.size;
        const bool partial = !clip_region.isEmpty();
        // The OpenGL paint engine clips to a region of several rectangles
        // through the stencil buffer, over the region's whole bounding box
        // (the whole canvas, for the outline of a large selection): a few
        // rectangles are drawn one by one instead, each behind a scissor.
        constexpr int kMaxPasses = 8;
        std::vector<QRegion> passes;
        if (!partial) passes.emplace_back();
        else if (with_gl && clip_region.rectCount() <= kMaxPasses)
            for (const QRect& r : clip_region) passes.emplace_back(r);
        else passes.push_back(clip_region);
        // What the pass being drawn draws (empty: the whole window).
        QRegion pass;
        // The primitives this frame has prepared: each uploads what it needs
        // once, however many passes draw it (a renderer on the processor
        // finishes the drawing queued so far before a buffer it reads is
        // written again).
        std::vector<const Primitive*> prepared;
        QtRenderer renderer(&painter, dpr);
        renderer.set_default_font(settings.default_font);
        renderer.set_default_size(settings.default_text_size);
        if (with_gl) {
            renderer.set_primitive_drawer([this, target, dpr, &pass, &prepared](
                                              QPainter& p, const std::shared_ptr<Primitive>& prim, const Rect& bounds) {
                QRectF dev = p.transform().mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height));
                int fw = static_cast<int>(std::lround(target.size.width() * dpr));
                int fh = static_cast<int>(std::lround(target.size.height() * dpr));
                PhysicalRect clip{static_cast<int>(std::lround(dev.x() * dpr)), static_cast<int>(std::lround(dev.y() * dpr)),
                                  static_cast<int>(std::lround(dev.width() * dpr)),
                                  static_cast<int>(std::lround(dev.height() * dpr))};
                if (clip.width <= 0 || clip.height <= 0) return;
                p.beginNativePainting();
                auto* f = target.gl->extraFunctions();
                QtGpuContext gpu(*f, target.framebuffer, fw, fh);
                // The primitive is told the whole physical pixels it is drawn
                // in, the viewport's own, so that its picture keeps to the
                // pixel grid (at 100 % one picture pixel per screen pixel).
                Rect window_bounds{static_cast<float>(clip.x) / dpr, static_cast<float>(clip.y) / dpr,
                                   static_cast<float>(clip.width) / dpr, static_cast<float>(clip.height) / dpr};
                if (std::ranges::find(prepared, prim.get()) == prepared.end()) {
                    prim->prepare(gpu, gpu_storage, window_bounds,
                                  Viewport{Size{static_cast<float>(target.size.width()),
                                                static_cast<float>(target.size.height())},
                                           dpr});
                    prepared.push_back(prim.get());
                }
                f->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
                // GL counts rows from the bottom.
                int gy = fh - clip.y - clip.height;
                f->glViewport(clip.x, gy, clip.width, clip.height);
                f->glEnable(GL_SCISSOR_TEST);
                f->glDisable(GL_DEPTH_TEST);
                if (pass.isEmpty()) {
                    f->glScissor(clip.x, gy, clip.width, clip.height);
                    prim->render(gpu, gpu_storage, clip);
                } else {
                    // Only the asked-for rectangles of the primitive, each
                    // behind its own scissor.
                    for (const QRect& r : pass) {
                        const QRect phys = QRect(static_cast<int>(std::floor(r.x() * dpr)),
                                                 static_cast<int>(std::floor(r.y() * dpr)),
                                                 static_cast<int>(std::ceil(r.width() * dpr)) + 1,
                                                 static_cast<int>(std::ceil(r.height() * dpr)) + 1)
                                               .intersected(QRect(clip.x, clip.y, clip.width, clip.height));
                        if (phys.isEmpty()) continue;
                        f->glScissor(phys.x(), fh - phys.y() - phys.height(), phys.width(), phys.height());
                        prim->render(gpu, gpu_storage, clip);
                    }
                }
                f->glDisable(GL_SCISSOR_TEST);
                // The painter's glyph cache uploads with the default pixel
                // store; a primitive that changed it would skew every glyph
                // drawn after it.
                f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
                p.endNativePainting();
            });
        }
        const auto [background, style] = frame_look();
        // Each pass is clipped to its rectangles and starts from the
        // window's background there.
        auto begin_pass = [&](const QRegion& p) {
            pass = p;
            if (pass.isEmpty()) {
                painter.fillRect(QRectF(whole), to_qcolor(background));
                return;
            }
            painter.setClipRegion(pass);
            painter.fillRect(pass.boundingRect(), to_qcolor(background));
        };
        Interaction interaction = Interaction::None;
        if (!partial) {
            begin_pass(passes.front());
            interaction = ui.draw(renderer, style, cursor);
        } else {
            // Widgets outside the rectangles drawn again are not visited at
            // all: even clipped away, each would cost the paint engine its
            // set-up. The tree's overlays and the pointer's interaction (which
            // does not depend on the part drawn) are worked out once.
            std::vector<Rect> parts;
            for (const QRegion& p : passes) {
                const QRect b = p.boundingRect();
                parts.push_back(Rect{static_cast<float>(b.x()), static_cast<float>(b.y()),
                                     static_cast<float>(b.width()), static_cast<float>(b.height())});
            }
            std::size_t next = 0;
            interaction =
                ui.draw_parts(renderer, style, cursor, parts, [&](const Rect&) { begin_pass(passes[next++]); });
        }
        return Painted{interaction, clip_region};
    }

    void create_host() {
        gl = opengl_available();
        if (gl) host = std::make_unique<GlHost>(*this);
        else host = std::make_unique<RasterHost>(*this);
        mesk::log::info(kTarget, "window surface: {}", gl ? "OpenGL 3.3" : "software");
        QIcon icon;
        if (settings.icon && settings.icon->pixels()) {
            const auto* px = settings.icon->pixels();
            QImage img(px->bytes.data(), static_cast<int>(px->width), static_cast<int>(px->height),
                       static_cast<qsizetype>(px->width) * 4, QImage::Format_RGBA8888);
            icon = QIcon(QPixmap::fromImage(img.copy()));
        }
        host->dress(QString::fromStdString(settings.title), !settings.decorations,
                    QSize(static_cast<int>(settings.size.width), static_cast<int>(settings.size.height)), icon);
    }
};

Runtime::Runtime(ProgramBase& program, WindowSettings settings)
    : impl_(std::make_unique<Impl>(program, std::move(settings))) {
    if (!impl_->settings.headless) impl_->create_host();
}

Runtime::~Runtime() = default;

int Runtime::exec() {
    if (!impl_->host) return 0;
    impl_->host->show_window();
    return QApplication::exec();
}

void Runtime::show() {
    if (impl_->host) impl_->host->show_window();
}

void Runtime::push_event(Event event) { impl_->host_event(std::move(event)); }
void Runtime::push_message(Msg message) {
    impl_->messages.push_back(std::move(message));
    impl_->schedule();
}
void Runtime::run_task(Task task) {
    impl_->run_task(std::move(task));
    impl_->schedule();
}
void Runtime::process() { impl_->process(); }

bool Runtime::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

RgbaImage Runtime::render() { return impl_->render_frame(); }
UserInterface& Runtime::user_interface() { return impl_->ui; }
Cursor Runtime::cursor() const { return impl_->cursor; }
bool Runtime::has_window() const { return impl_->host != nullptr; }
bool Runtime::uses_opengl() const { return impl_->gl; }
Clipboard& Runtime::clipboard() { return impl_->clipboard(); }
void Runtime::set_file_dialog_script(std::function<FileDialogAnswer(const FileDialogRequest&)> script) {
    impl_->file_dialog_script = std::move(script);
}

std::vector<std::string> Runtime::subscription_identities() const {
    std::vector<std::string> ids;
    for (const auto& [id, r] : impl_->running) ids.push_back(id);
    return ids;
}

}  // namespace mesk::ui
