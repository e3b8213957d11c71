/*
 * Draws the toolkit's quads, text, images, SVGs, paths and primitives through a QPainter, and
 * measures text with the same layouts that drawing uses. Expensive results such as laid-out text,
 * SVG rasters, image wrappers and the last software picture live in per-thread caches, so they
 * outlast a single renderer. Drawing calls do nothing without a painter, while the measuring and
 * caret calls work without one. Clips, translations and rotations are pushed on the painter's own
 * save stack, so each push needs its matching pop, in reverse order.
 */
#include "qt_renderer.hpp"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextOption>

#include <cmath>
#include <cstring>
#include <list>
#include <vector>

namespace mesk::ui {

// The length is passed explicitly, so the view need not end in a null character.
QString to_qstring(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor to_qcolor(Color c) {
    // The finite test must come first because std::clamp would pass a NaN through. Infinities and
    // NaN become 0, 1.3 becomes 1.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return QColor::fromRgbF(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a));
}

QFont to_qfont(const Font& font, float size) {
    QFont f;
    switch (font.family) {
        case Font::Family::Name: f.setFamily(QString::fromStdString(font.name)); break;
        case Font::Family::Serif: f.setFamily("serif"); f.setStyleHint(QFont::Serif); break;
        case Font::Family::SansSerif: f.setFamily("sans-serif"); f.setStyleHint(QFont::SansSerif); break;
        case Font::Family::Cursive: f.setFamily("cursive"); f.setStyleHint(QFont::Cursive); break;
        case Font::Family::Fantasy: f.setFamily("fantasy"); f.setStyleHint(QFont::Fantasy); break;
        case Font::Family::Monospace: f.setFamily("monospace"); f.setStyleHint(QFont::Monospace); break;
    }
    // Qt rejects pixel sizes of zero or less, hence the floor of 1. Fractions are rounded, so 11.5
    // gives 12.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // The number behind the enum goes to Qt unchanged, so it must already be on QFont's weight
    // scale.
    f.setWeight(static_cast<QFont::Weight>(static_cast<int>(font.weight)));
    // Width percentages indexed by the stretch enum's value, with 100 at index 4. A new enumerator
    // needs its entry here, or the lookup reads past the table.
    static const int stretches[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
    f.setStretch(stretches[static_cast<int>(font.stretch)]);
    f.setStyle(font.style == Font::Style::Italic    ? QFont::StyleItalic
               : font.style == Font::Style::Oblique ? QFont::StyleOblique
                                                    : QFont::StyleNormal);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Walks whole characters, so an index inside a character counts that character too: in "aé" (bytes
// 61 C3 A9) both 2 and 3 give 2. An index past the end gives the full length.
int utf16_index(std::string_view s, std::size_t byte_index) {
    int n = 0;
    for (std::size_t i = 0; i < s.size() && i < byte_index;) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the sequence length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so
        // 3. Any other byte counts as 1, so the loop keeps advancing.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // Characters of four UTF-8 bytes lie above U+FFFF and take a surrogate pair in UTF-16.
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

// An index between the halves of a surrogate pair moves on to the end of the character: for a
// four-byte character, 1 gives 4.
std::size_t utf8_index(std::string_view s, int utf16) {
    int n = 0;
    std::size_t i = 0;
    while (i < s.size() && n < utf16) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    // A sequence cut off at the end of the string would carry i past it.
    return std::min(i, s.size());
}

// ---- caches ------------------------------------------------------------

namespace {

// A finished layout whose lines already carry their vertical positions, so drawing needs only the
// block's origin. It is not changed after laid_out has built it.
struct LaidOutText {
    QTextLayout layout;
    float line_height = 0;
    float width = 0;  // widest line
    int lines = 0;
};

struct SvgEntry {
    // Null until draw_svg first meets the handle; kept afterwards even when the data did not
    // parse.
    std::unique_ptr<QSvgRenderer> svg;
    std::unordered_map<std::string, QImage> rasters;  // by size and tint
};

}  // namespace

struct RenderCaches {
    // Text layouts keyed by content, font, size, line height, wrapping and
    // wrap width; dropped wholesale when the table grows large.
    std::unordered_map<std::string, std::unique_ptr<LaidOutText>> text;
    // Images wrap the handle's pixels without a copy; an entry whose pixels
    // are gone is swept on the next insertion.
    std::unordered_map<std::uint64_t, std::pair<std::weak_ptr<const RgbaPixels>, QImage>> images;
    std::unordered_map<std::uint64_t, SvgEntry> svgs;
    // The buffer a primitive's software picture is drawn into, and the
    // primitive whose picture it holds whole (at these bounds and scale), if
    // one does.
    QImage primitive_picture;
    // Shared ownership keeps the primitive alive, so its address cannot be reused by another one
    // while draw_software compares pointers against it.
    std::shared_ptr<Primitive> picture_of;
    Rect picture_bounds;
    float picture_scale = 0;
};

// Each thread gets its own tables, so no locking is needed, but references into them must stay on
// that thread.
RenderCaches& thread_caches() {
    thread_local RenderCaches caches;
    return caches;
}

namespace {

std::string text_key(const TextSpec& t, float wrap_width) {
    std::string key;
    key.reserve(t.content.size() + 48);
    key.append(t.content);
    // Separates content from font name, so "ab" in font "c" and "a" in font "bc" get different
    // keys.
    key.push_back('\0');
    key.append(t.font.name);
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "|%d|%d|%d|%d|%g|%d|%g|%d|%g", static_cast<int>(t.font.family),
                          static_cast<int>(t.font.weight), static_cast<int>(t.font.stretch),
                          static_cast<int>(t.font.style), t.size, t.line_height.absolute ? 1 : 0, t.line_height.value,
                          static_cast<int>(t.wrapping), wrap_width);
    key.append(buf, static_cast<std::size_t>(std::max(n, 0)));
    return key;
}

// Finds or builds the layout. The entry sits on the heap, so the reference survives a rehash, but
// a later call may clear the table: finish with one layout before asking for another.
LaidOutText& laid_out(const TextSpec& t, float max_width) {
    bool wraps = t.wrapping != Wrapping::None && std::isfinite(max_width);
    // Unwrapped text does not depend on the width, so one marker value lets measurements at 200
    // and at 300 share a layout.
    float wrap_width = wraps ? max_width : -1;
    auto& cache = thread_caches().text;
    std::string key = text_key(t, wrap_width);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    if (cache.size() > 8192) cache.clear();

    auto entry = std::make_unique<LaidOutText>();
    QString s = to_qstring(t.content);
    // QTextLayout breaks lines at the separator character and not at '\n'. Both are one UTF-16
    // unit, so caret indices stay valid.
    s.replace(QChar('\n'), QChar::LineSeparator);
    entry->layout.setText(s);
    entry->layout.setFont(to_qfont(t.font, t.size));
    QTextOption opt;
    switch (t.wrapping) {
        case Wrapping::None: opt.setWrapMode(QTextOption::NoWrap); break;
        case Wrapping::Word: opt.setWrapMode(QTextOption::WordWrap); break;
        case Wrapping::Glyph: opt.setWrapMode(QTextOption::WrapAnywhere); break;
        case Wrapping::WordOrGlyph: opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); break;
    }
    // Keeps glyph advances free of rounding to the screen's pixels, in line with the unhinted
    // font.
    opt.setUseDesignMetrics(true);
    entry->layout.setTextOption(opt);
    entry->line_height = t.line_height.to_absolute(t.size);
    entry->layout.beginLayout();
    float y = 0;
    while (true) {
        QTextLine line = entry->layout.createLine();
        if (!line.isValid()) break;
        // A negative width is raised to zero. Unwrapped lines get a width so large that in
        // practice only separators end them.
        if (wraps) line.setLineWidth(std::max(wrap_width, 0.0f));
        else line.setLineWidth(1e7);
        float lh = entry->line_height;
        line.setPosition(QPointF(0, y + (lh - static_cast<float>(line.height())) / 2));
        y += lh;
        // The natural width is that of the text itself, not the width set above, which may be 1e7.
        entry->width = std::max(entry->width, static_cast<float>(line.naturalTextWidth()));
        ++entry->lines;
    }
    entry->layout.endLayout();
    if (entry->lines == 0) entry->lines = 1;
    // Taken before the move: only the unique_ptr moves, the object stays where it is.
    auto& ref = *entry;
    cache.emplace(std::move(key), std::move(entry));
    return ref;
}

// Each radius is held to half the shorter side so that arcs cannot overlap: in a 40 by 20
// rectangle a radius of 15 becomes 10. The outline runs clockwise from the top edge.
QPainterPath rounded_path(const Rect& r, const Radius& radius) {
    float maxr = std::min(r.width, r.height) / 2;
    // The inner max keeps the upper limit from falling below zero for a negative size, which
    // std::clamp does not allow.
    auto cl = [&](float v) { return std::clamp(v, 0.0f, std::max(maxr, 0.0f)); };
    float tl = cl(radius.top_left), tr = cl(radius.top_right), br = cl(radius.bottom_right), bl = cl(radius.bottom_left);
    QPainterPath p;
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        p.addRect(QRectF(r.x, r.y, r.width, r.height));
        return p;
    }
    p.moveTo(r.x + tl, r.y);
    p.lineTo(r.x + r.width - tr, r.y);
    // Qt counts angles counter-clockwise from three o'clock, so starting at 90 and sweeping -90
    // leads from the top edge to the right one.
    if (tr > 0) p.arcTo(QRectF(r.x + r.width - 2 * tr, r.y, 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.x + r.width, r.y + r.height - br);
    if (br > 0) p.arcTo(QRectF(r.x + r.width - 2 * br, r.y + r.height - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.x + bl, r.y + r.height);
    if (bl > 0) p.arcTo(QRectF(r.x, r.y + r.height - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.x, r.y + tl);
    if (tl > 0) p.arcTo(QRectF(r.x, r.y, 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath to_qpath(const Path& path) {
    QPainterPath p;
    for (const auto& c : path.commands()) {
        std::visit(
            [&](const auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                // The last branch treats whatever is left as a close, so a command type added to
                // Path needs its own branch here.
                if constexpr (std::is_same_v<T, Path::MoveTo>) p.moveTo(cmd.p.x, cmd.p.y);
                else if constexpr (std::is_same_v<T, Path::LineTo>) p.lineTo(cmd.p.x, cmd.p.y);
                else if constexpr (std::is_same_v<T, Path::QuadTo>) p.quadTo(cmd.c.x, cmd.c.y, cmd.p.x, cmd.p.y);
                else if constexpr (std::is_same_v<T, Path::CubicTo>)
                    p.cubicTo(cmd.c1.x, cmd.c1.y, cmd.c2.x, cmd.c2.y, cmd.p.x, cmd.p.y);
                else p.closeSubpath();
            },
            c);
    }
    return p;
}

}  // namespace

// ---- QtRenderer ----------------------------------------------------------

QtRenderer::QtRenderer(QPainter* painter, float scale) : painter_(painter), scale_(scale) {}

QtRenderer::~QtRenderer() {
    // A renderer without a painter only measures, and a clipped frame may simply not have reached
    // the primitive, so neither drops the picture. The painter must outlive the renderer, because
    // it is asked about its clipping here.
    if (painter_ && !drew_primitive_ && !painter_->hasClipping()) thread_caches().picture_of.reset();
}

// Paints shadow, background and border in that order, each over the last, and leaves antialiasing
// switched on.
void QtRenderer::fill_quad(const Quad& quad, Color background) {
    if (!painter_) return;
    const Rect& r = quad.bounds;
    if (r.width <= 0 || r.height <= 0) return;
    QPainter& p = *painter_;
    p.setRenderHint(QPainter::Antialiasing, true);
    bool rounded = quad.border.radius.top_left > 0 || quad.border.radius.top_right > 0 ||
                   quad.border.radius.bottom_right > 0 || quad.border.radius.bottom_left > 0;
    if (quad.shadow.color.a > 0) {
        // A soft shadow from a few widening translucent layers.
        int steps = std::clamp(static_cast<int>(std::ceil(quad.shadow.blur_radius)), 1, 8);
        Color c = quad.shadow.color;
        // Largest layer first, each with an equal share of the alpha. A blur of 4 gives 4 layers
        // grown by 2, 1.5, 1 and 0.5; they overlap in the middle and thin out towards the edge.
        for (int i = steps; i >= 1; --i) {
            float grow = quad.shadow.blur_radius * static_cast<float>(i) / static_cast<float>(steps) / 2;
            Rect s = r.translated(quad.shadow.offset).expand(grow);
            Radius rad = quad.border.radius;
            rad.top_left += grow; rad.top_right += grow; rad.bottom_left += grow; rad.bottom_right += grow;
            p.fillPath(rounded_path(s, rad), to_qcolor(c.with_alpha(c.a / static_cast<float>(steps))));
        }
    }
    if (background.a > 0) {
        if (!rounded) {
            // Without antialiasing a square fill covers whole pixels, so neighbouring quads at
            // fractional positions show no half-blended seam.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(QRectF(r.x, r.y, r.width, r.height), to_qcolor(background));
            p.setRenderHint(QPainter::Antialiasing, true);
        } else {
            p.fillPath(rounded_path(r, quad.border.radius), to_qcolor(background));
        }
    }
    if (quad.border.width > 0 && quad.border.color.a > 0) {
        // The border lies inside the bounds.
        float w = std::min(quad.border.width, std::min(r.width, r.height) / 2);
        // A pen is centred on its path, so the path moves in by half the width: for a border of 2
        // starting at x = 10 the path runs at 11 and the stroke covers 10 to 12.
        Rect inner = r.shrink(Padding(w / 2));
        Radius rad = quad.border.radius;
        // Reduced by the same half width, so the stroke's outer edge keeps the requested curve:
        // radius 8 with width 2 gives a path radius of 7.
        rad.top_left = std::max(rad.top_left - w / 2, 0.0f);
        rad.top_right = std::max(rad.top_right - w / 2, 0.0f);
        rad.bottom_right = std::max(rad.bottom_right - w / 2, 0.0f);
        rad.bottom_left = std::max(rad.bottom_left - w / 2, 0.0f);
        QPen pen(to_qcolor(quad.border.color), w);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setRenderHint(QPainter::Antialiasing, rounded);
        p.strokePath(rounded_path(inner, rad), pen);
        p.setRenderHint(QPainter::Antialiasing, true);
    }
}

void QtRenderer::fill_text(const TextSpec& text, const Rect& bounds, Color color, const Rect& clip) {
    if (!painter_ || text.content.empty()) return;
    LaidOutText& t = laid_out(text, bounds.width);
    float block_h = t.line_height * static_cast<float>(t.lines);
    float y = bounds.y;
    // The lines are aligned vertically as one block. A block taller than the bounds gets a
    // negative offset when centred: 30 in 20 starts 5 above.
    if (text.vertical == Alignment::Center) y += (bounds.height - block_h) / 2;
    else if (text.vertical == Alignment::End) y += bounds.height - block_h;
    QPainter& p = *painter_;
    p.setPen(to_qcolor(color));
    for (int i = 0; i < t.layout.lineCount(); ++i) {
        QTextLine line = t.layout.lineAt(i);
        float lw = static_cast<float>(line.naturalTextWidth());
        float x = bounds.x;
        if (text.horizontal == Alignment::Center) x += (bounds.width - lw) / 2;
        else if (text.horizontal == Alignment::End) x += bounds.width - lw;
        // The line adds its own position from the layout, so y stays the same for every line.
        line.draw(&p, QPointF(x, y));
    }
}

void QtRenderer::draw_image(const ImageHandle& image, const Rect& bounds, FilterMethod filter, float opacity) {
    if (!painter_ || !image.pixels() || image.width() == 0 || image.height() == 0) return;
    auto& cache = thread_caches().images;
    auto it = cache.find(image.id());
    if (it == cache.end()) {
        std::erase_if(cache, [](const auto& kv) { return kv.second.first.expired(); });
        const RgbaPixels* px = image.pixels();
        // The stride is exactly four bytes per pixel, so the rows must follow each other without
        // padding.
        QImage q(px->bytes.data(), static_cast<int>(px->width), static_cast<int>(px->height),
                 static_cast<qsizetype>(px->width) * 4, QImage::Format_RGBA8888);
        it = cache.emplace(image.id(), std::pair{image.weak_pixels(), q}).first;
    }
    // The cached QImage only points at the pixels. Locking keeps them alive while drawing; if they
    // are already gone, the wrapper must not be touched.
    auto alive = it->second.first.lock();
    if (!alive) return;
    QPainter& p = *painter_;
    p.save();
    // Multiplied into the opacity already set on the painter, which the restore brings back.
    p.setOpacity(p.opacity() * std::clamp(opacity, 0.0f, 1.0f));
    p.setRenderHint(QPainter::SmoothPixmapTransform, filter == FilterMethod::Linear);
    p.drawImage(QRectF(bounds.x, bounds.y, bounds.width, bounds.height), it->second.second);
    p.restore();
}

// Rasterises at device resolution once per size and tint and then draws the stored raster: bounds
// of 16 by 16 at scale 1.5 give 24 by 24 pixels.
void QtRenderer::draw_svg(const SvgHandle& svg, std::optional<Color> tint, const Rect& bounds) {
    if (!painter_ || svg.id() == 0 || bounds.width <= 0 || bounds.height <= 0) return;
    auto& cache = thread_caches().svgs;
    // Views that make new handles on every build would grow the table forever.
    if (cache.size() > 512 && !cache.count(svg.id())) cache.clear();
    auto& entry = cache[svg.id()];
    if (!entry.svg) {
        entry.svg = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(svg.bytes()));
        entry.svg->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    // The failed renderer stays in the entry, so bad data is not parsed again on each draw.
    if (!entry.svg->isValid()) return;
    int w = std::max(1, static_cast<int>(std::lround(bounds.width * scale_)));
    int h = std::max(1, static_cast<int>(std::lround(bounds.height * scale_)));
    char key[96];
    // The flag keeps an untinted raster apart from one tinted with all-zero components.
    std::snprintf(key, sizeof key, "%dx%d|%d|%.4f,%.4f,%.4f,%.4f", w, h, tint ? 1 : 0, tint ? tint->r : 0,
                  tint ? tint->g : 0, tint ? tint->b : 0, tint ? tint->a : 0);
    auto it = entry.rasters.find(key);
    if (it == entry.rasters.end()) {
        // Limits memory when one SVG is drawn at many sizes, as during an animated resize.
        if (entry.rasters.size() > 32) entry.rasters.clear();
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is moved into the cache.
            QPainter ip(&img);
            entry.svg->render(&ip, QRectF(0, 0, w, h));
            if (tint) {
                // The tint replaces every colour, keeping the shape's coverage.
                ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
                ip.fillRect(QRectF(0, 0, w, h), to_qcolor(*tint));
            }
        }
        it = entry.rasters.emplace(key, std::move(img)).first;
    }
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(QRectF(bounds.x, bounds.y, bounds.width, bounds.height), it->second);
    painter_->restore();
}

void QtRenderer::fill_path(const Path& path, Color color, FillRule rule) {
    if (!painter_) return;
    QPainterPath p = to_qpath(path);
    // Set in both cases because a QPainterPath starts out with the odd-even rule.
    p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->fillPath(p, to_qcolor(color));
}

void QtRenderer::stroke_path(const Path& path, const Stroke& stroke) {
    if (!painter_) return;
    QPen pen(to_qcolor(stroke.color), stroke.width);
    pen.setCapStyle(stroke.cap == LineCap::Round ? Qt::RoundCap : stroke.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(stroke.join == LineJoin::Round ? Qt::RoundJoin : stroke.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    // Qt measures dashes in pen widths: 6 and 3 at width 2 become 3 and 1.5. A zero width would
    // divide by zero, so such a stroke stays solid.
    if (!stroke.dash.empty() && stroke.width > 0) {
        QList<qreal> dash;
        for (float d : stroke.dash) dash.push_back(d / stroke.width);
        // Qt needs pairs of dash and gap, so an odd pattern is repeated once: 5 becomes 5, 5.
        if (dash.size() % 2) dash.append(dash);
        pen.setDashPattern(dash);
        pen.setDashOffset(stroke.dash_offset / stroke.width);
    }
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->strokePath(to_qpath(path), pen);
}

// Snaps the bounds to device pixels, works out which parts of the kept buffer the clip needs,
// redraws as little of them as the primitive allows, records whose picture the buffer now holds,
// and lays it on the painter.
void QtRenderer::draw_software(QPainter& painter, PrimitiveStorage& storage, const std::shared_ptr<Primitive>& p,
                               const Rect& bounds, float scale) {
    int w = static_cast<int>(std::lround(bounds.width * scale));
    int h = static_cast<int>(std::lround(bounds.height * scale));
    if (w <= 0 || h <= 0) return;
    // The picture is made for, and laid on, whole device pixels: moved to
    // the nearest one and never scaled, so each of its pixels lands on one
    // device pixel. (`scale` is the painter's scale times the device's.)
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF device = painter.transform().map(QPointF(bounds.x, bounds.y)) * ratio;
    // The rounding shift is turned back into logical units: x = 10.3 at scale 1.5 maps to 15.45,
    // rounds to 15, and becomes 10.3 - 0.45 / 1.5 = 10.
    const Rect snapped{bounds.x + static_cast<float>((std::round(device.x()) - device.x()) / scale),
                       bounds.y + static_cast<float>((std::round(device.y()) - device.y()) / scale),
                       static_cast<float>(w) / scale, static_cast<float>(h) / scale};
    // The picture's buffer is kept from frame to frame: a frame that draws
    // a few rectangles neither takes fresh pages nor clears the whole of it.
    RenderCaches& caches = thread_caches();
    QImage& img = caches.primitive_picture;
    if (img.width() != w || img.height() != h || img.format() != QImage::Format_RGBA8888_Premultiplied) {
        img = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
        // The new buffer holds nobody's picture yet, and this stands even if the allocation failed
        // and the next test returns.
        caches.picture_of.reset();
    }
    if (img.isNull()) return;
    img.setDevicePixelRatio(scale);
    // The same picture as the one the buffer holds (a frame drawn again for
    // another part of the window, the status bar's progress say) is laid on
    // as it is, without working a pixel of it out again.
    const bool same_place = caches.picture_of && caches.picture_scale == scale &&
                            caches.picture_bounds.x == snapped.x && caches.picture_bounds.y == snapped.y &&
                            caches.picture_bounds.width == snapped.width &&
                            caches.picture_bounds.height == snapped.height;
    // The very same object, though its moving content may have changed since, so it still goes
    // through the drawing loop.
    const bool own = same_place && caches.picture_of == p;
    // Only the pixels inside the painter's clip are worth working out, each
    // of its rectangles on its own (a frame of a moving outline asks for
    // four thin ones around a box): a frame that redraws a few rectangles
    // leaves the rest as it was.
    const QRectF box(snapped.x, snapped.y, snapped.width, snapped.height);
    // Parts are in buffer pixels, part_clips in the painter's units. With several clip rectangles
    // the two are filled together and share indices; otherwise part_clips stays empty and lay_on
    // draws the whole picture.
    std::vector<PhysicalRect> parts;
    std::vector<QRectF> part_clips;  // the clip's rectangle of each part
    if (painter.hasClipping()) {
        constexpr int kMostParts = 64;
        const QRegion clip = painter.clipRegion();
        std::vector<QRectF> rects;
        if (clip.rectCount() <= kMostParts)
            for (const QRect& r : clip) rects.emplace_back(r);
        else rects.push_back(painter.clipBoundingRect());
        const bool several = rects.size() > 1;
        for (const QRectF& r : rects) {
            const QRectF c = r.intersected(box);
            if (c.isEmpty()) continue;
            // One pixel of margin covers rounding at the edges, then the range is cut to the
            // buffer: a clip from 10 to 20 at scale 1.5 in a box at 0 gives 14 to 31.
            const int x0 = std::max(0, static_cast<int>(std::floor((c.x() - snapped.x) * scale)) - 1);
            const int y0 = std::max(0, static_cast<int>(std::floor((c.y() - snapped.y) * scale)) - 1);
            const int x1 = std::min(w, static_cast<int>(std::ceil((c.right() - snapped.x) * scale)) + 1);
            const int y1 = std::min(h, static_cast<int>(std::ceil((c.bottom() - snapped.y) * scale)) + 1);
            if (x1 > x0 && y1 > y0) {
                parts.push_back(PhysicalRect{x0, y0, x1 - x0, y1 - y0});
                if (several) part_clips.push_back(c);
            }
        }
        // Nothing is visible, so the buffer and the record of its owner stay as they are.
        if (parts.empty()) return;
    } else {
        parts.push_back(PhysicalRect{0, 0, w, h});
    }
    // Under a clip of several rectangles (a moving outline's frame) each part
    // is laid on by itself, in the pixel format the paint engine blends
    // directly and behind a clip of its one rectangle. The whole picture
    // through the whole clip would be blended scanline by scanline, and the
    // engine hands the scanlines of a tall frame to its thread pool: every
    // one of its threads woken for a few pixels, twenty times a second.
    const auto lay_on = [&] {
        if (part_clips.empty()) {
            painter.drawImage(QPointF(snapped.x, snapped.y), img);
            return;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PhysicalRect& part = parts[i];
            QImage piece =
                img.copy(part.x, part.y, part.width, part.height).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            piece.setDevicePixelRatio(scale);
            painter.save();
            // Cuts off the extra margin pixels, which could otherwise be blended twice where
            // neighbouring parts meet.
            painter.setClipRect(part_clips[i], Qt::IntersectClip);
            painter.drawImage(
                QPointF(snapped.x + static_cast<float>(part.x) / scale, snapped.y + static_cast<float>(part.y) / scale),
                piece);
            painter.restore();
        }
    };
    // Another object that reports the same picture takes over the buffer without drawing. The same
    // object skips this and has its moving part drawn below.
    if (same_place && !own && p->same_picture(*caches.picture_of)) {
        caches.picture_of = p;
        lay_on();
        return;
    }
    // The buffer may hold this picture but for what follows the clock (a
    // frame of its animation, or the window drawn again for another part):
    // then only what moves is worked out.
    const bool still = own || (same_place && p->same_still_picture(*caches.picture_of));
    for (const PhysicalRect& part : parts) {
        SoftwareTarget target{
            img.bits(), w, h, static_cast<std::size_t>(img.bytesPerLine()), scale, PhysicalRect{0, 0, w, h}, part};
        // A false result means the moving part could not be drawn alone, so this part is cleared
        // and drawn in full.
        if (still && p->render_software_moving(target, storage, snapped)) continue;
        for (int y = part.y; y < part.y + part.height; ++y)
            std::memset(img.scanLine(y) + static_cast<std::size_t>(part.x) * 4, 0,
                        static_cast<std::size_t>(part.width) * 4);
        p->render_software(target, storage, snapped);
    }
    // The buffer holds this primitive's whole picture when all of it was
    // drawn, or when only parts were and the rest is its own (still) picture
    // from before.
    const bool whole = parts.size() == 1 && parts.front().width == w && parts.front().height == h;
    // Otherwise the buffer mixes new parts with someone else's pixels, as after a first draw
    // through a small clip, and must not be reused as a finished picture.
    if (whole || still) {
        caches.picture_of = p;
        caches.picture_bounds = snapped;
        caches.picture_scale = scale;
    } else {
        caches.picture_of.reset();
    }
    lay_on();
}

void QtRenderer::draw_primitive(const std::shared_ptr<Primitive>& primitive, const Rect& bounds) {
    if (!painter_ || !primitive) return;
    // Set for a custom drawer as well, so the destructor counts the frame as one that showed a
    // primitive.
    drew_primitive_ = true;
    if (primitive_drawer_) primitive_drawer_(*painter_, primitive, bounds);
    else draw_software(*painter_, storage_, primitive, bounds, scale_);
}

// Intersecting means a nested clip can only shrink the visible area. The save also covers pen,
// hints and transform, all of which the pop brings back.
void QtRenderer::push_clip(const Rect& clip) {
    if (!painter_) return;
    painter_->save();
    painter_->setClipRect(QRectF(clip.x, clip.y, clip.width, clip.height), Qt::IntersectClip);
}

void QtRenderer::pop_clip() {
    if (painter_) painter_->restore();
}

void QtRenderer::push_translation(Vector v) {
    if (!painter_) return;
    painter_->save();
    painter_->translate(v.x, v.y);
}

void QtRenderer::pop_translation() {
    if (painter_) painter_->restore();
}

// Calls on the painter act on points in reverse order: move the pivot to the origin, rotate, move
// back. Positive angles turn clockwise on screen, so a quarter turn about (10, 10) takes (20, 10)
// to (10, 20).
void QtRenderer::push_rotation(Point pivot, float radians) {
    if (!painter_) return;
    painter_->save();
    painter_->translate(pivot.x, pivot.y);
    painter_->rotate(static_cast<double>(radians) * 180.0 / 3.14159265358979323846);
    painter_->translate(-pivot.x, -pivot.y);
}

void QtRenderer::pop_rotation() {
    if (painter_) painter_->restore();
}

// Only the width of the bounds matters. Empty text still reports one line's height, so an empty
// field does not collapse.
Size QtRenderer::measure_text(const TextSpec& text, Size bounds) {
    if (text.content.empty()) return {0, text.line_height.to_absolute(text.size)};
    LaidOutText& t = laid_out(text, bounds.width);
    // Rounded up so that text laid out again at its measured width does not wrap: 41.3 becomes 42.
    return {std::ceil(t.width), t.line_height * static_cast<float>(t.lines)};
}

// Takes a byte index and lays the text out unwrapped, so the result is measured along the first
// line from its start. An index past the end gives the end of the text.
float QtRenderer::caret_x(const TextSpec& text, std::size_t index) {
    if (text.content.empty()) return 0;
    TextSpec single = text;
    single.wrapping = Wrapping::None;
    LaidOutText& t = laid_out(single, Infinity);
    if (t.layout.lineCount() == 0) return 0;
    return static_cast<float>(t.layout.lineAt(0).cursorToX(utf16_index(text.content, index)));
}

std::size_t QtRenderer::hit_caret(const TextSpec& text, float x) {
    if (text.content.empty()) return 0;
    TextSpec single = text;
    single.wrapping = Wrapping::None;
    LaidOutText& t = laid_out(single, Infinity);
    if (t.layout.lineCount() == 0) return 0;
    // Picks the nearest gap between characters: over a left-to-right glyph 10 wide, x = 4 lands
    // before it and x = 7 after it.
    int i = t.layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    // Back from UTF-16 to bytes, the reverse of caret_x: cursor 1 in "é" is byte 2.
    return utf8_index(text.content, i);
}

}  // namespace mesk::ui
