#include "transform/transform_box.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/support/parallel.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace mesk::ordra_gui {

namespace {

struct Point {
    float x, y;
};

Point rotate_about(Point p, Point c, float cs, float sn) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

// fmin/fmax put NaN on the lower bound.
float clamp_to(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(clamp_to(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::optional<TransformBox> TransformBox::centered(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t canvas_width,
                                                   std::uint32_t canvas_height) {
    const auto bytes = checked_buffer_size(width, height, 4);
    if (width == 0 || height == 0 || !bytes || pixels.size() != *bytes) return std::nullopt;
    TransformBox box;
    box.pixels = std::move(pixels);
    box.x = (float(canvas_width) - float(width)) / 2.0f;
    box.y = (float(canvas_height) - float(height)) / 2.0f;
    box.width = float(width);
    box.height = float(height);
    box.source_width = width;
    box.source_height = height;
    return box;
}

BoxHandle TransformBox::hit_test_handle(float px, float py, float zoom) const {
    const float z = std::fmax(zoom, 0.01f);
    const float h = 8.0f / z / 2.0f;
    const Point c{x + width / 2.0f, y + height / 2.0f};
    const float cs = std::cos(angle), sn = std::sin(angle);

    const Point knob = rotate_about({c.x, y - 20.0f / z}, c, cs, sn);
    if (std::hypot(px - knob.x, py - knob.y) <= h) return BoxHandle::Rotate;

    const struct {
        BoxHandle handle;
        Point at;
    } handles[] = {
        {BoxHandle::TopLeft, {x, y}},           {BoxHandle::TopRight, {x + width, y}},
        {BoxHandle::BottomLeft, {x, y + height}}, {BoxHandle::BottomRight, {x + width, y + height}},
        {BoxHandle::Top, {c.x, y}},             {BoxHandle::Bottom, {c.x, y + height}},
        {BoxHandle::Left, {x, c.y}},            {BoxHandle::Right, {x + width, c.y}},
    };
    for (const auto& hd : handles) {
        const Point p = rotate_about(hd.at, c, cs, sn);
        if (std::abs(px - p.x) <= h && std::abs(py - p.y) <= h) return hd.handle;
    }

    const Point local = rotate_about({px, py}, c, cs, -sn);
    if (local.x >= x && local.x <= x + width && local.y >= y && local.y <= y + height) return BoxHandle::Move;
    return BoxHandle::None;
}

BoxHandle TransformBox::resize_from_handle(BoxHandle handle, float dx, float dy) {
    using B = BoxHandle;
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float lx = dx * cs + dy * sn, ly = dy * cs - dx * sn;
    float L = -width / 2.0f, R = width / 2.0f, T = -height / 2.0f, Bm = height / 2.0f;
    if (handle == B::TopLeft || handle == B::BottomLeft || handle == B::Left) L = std::fmin(L + lx, R - 1.0f);
    if (handle == B::TopRight || handle == B::BottomRight || handle == B::Right) R = std::fmax(R + lx, L + 1.0f);
    if (handle == B::TopLeft || handle == B::TopRight || handle == B::Top) T = std::fmin(T + ly, Bm - 1.0f);
    if (handle == B::BottomLeft || handle == B::BottomRight || handle == B::Bottom) Bm = std::fmax(Bm + ly, T + 1.0f);
    if (handle == B::None || handle == B::Move || handle == B::Rotate) return handle;

    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    width = R - L;
    height = Bm - T;
    const float sx = (L + R) / 2.0f, sy = (T + Bm) / 2.0f;
    const float ncx = cx + sx * cs - sy * sn, ncy = cy + sx * sn + sy * cs;
    x = ncx - width / 2.0f;
    y = ncy - height / 2.0f;
    return handle;
}

void TransformBox::normalize(bool keep_aspect) {
    if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0.0f;
    if (!std::isfinite(width) || !std::isfinite(height)) {
        width = float(std::max<std::uint32_t>(source_width, 1));
        height = float(std::max<std::uint32_t>(source_height, 1));
    } else {
        if (width < 0.0f) x += width, width = -width;
        if (height < 0.0f) y += height, height = -height;
    }
    if (!(width >= 1.0f)) width = 1.0f;
    if (!(height >= 1.0f)) height = 1.0f;
    if (keep_aspect && source_width > 0 && source_height > 0) {
        const float ratio = float(source_width) / float(source_height);
        if (width / height > ratio) height = width / ratio;
        else width = height * ratio;
    }
}

std::optional<DirtyRect> TransformBox::canvas_bounds(std::uint32_t cw, std::uint32_t ch) const {
    if (pixels.empty() || cw == 0 || ch == 0 || source_width == 0 || source_height == 0) return std::nullopt;
    const Point c{x + width / 2.0f, y + height / 2.0f};
    const float cs = std::cos(angle), sn = std::sin(angle);
    const std::array<Point, 4> corners = {rotate_about({x, y}, c, cs, sn), rotate_about({x + width, y}, c, cs, sn),
                                          rotate_about({x, y + height}, c, cs, sn),
                                          rotate_about({x + width, y + height}, c, cs, sn)};
    float min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
    for (const Point& p : corners) {
        min_x = std::fmin(min_x, p.x), max_x = std::fmax(max_x, p.x);
        min_y = std::fmin(min_y, p.y), max_y = std::fmax(max_y, p.y);
    }
    const auto x0 = static_cast<std::uint32_t>(clamp_to(std::floor(min_x), 0.0f, float(cw)));
    const auto y0 = static_cast<std::uint32_t>(clamp_to(std::floor(min_y), 0.0f, float(ch)));
    const auto x1 = static_cast<std::uint32_t>(clamp_to(std::ceil(max_x), 0.0f, float(cw)));
    const auto y1 = static_cast<std::uint32_t>(clamp_to(std::ceil(max_y), 0.0f, float(ch)));
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return DirtyRect{x0, y0, x1, y1};
}

std::optional<DirtyRect> TransformBox::render_into(std::span<std::uint8_t> canvas, std::uint32_t cw, std::uint32_t ch,
                                                   const TransformBox& box) {
    const auto rect = box.canvas_bounds(cw, ch);
    if (!rect || canvas.size() < std::uint64_t(cw) * ch * 4) return std::nullopt;

    // A box at its own size and upright is laid pixel for pixel on the
    // nearest whole position (a rectangle inside the covered one): between
    // two pixels the bilinear samples would spread every pixel over both, so
    // a picture pasted half a pixel off or moved by a fraction at some zoom
    // would come out blurred.
    float left = box.x, top = box.y;
    if (box.angle == 0.0f && box.width == float(box.source_width) && box.height == float(box.source_height)) {
        left = std::floor(left + 0.5f);
        top = std::floor(top + 0.5f);
    }
    const float cx = left + box.width / 2.0f, cy = top + box.height / 2.0f;
    const float cs = std::cos(box.angle), sn = std::sin(box.angle);
    const float half_w = box.width / 2.0f, half_h = box.height / 2.0f;
    const float div_w = std::max(box.width, 0.000001f), div_h = std::max(box.height, 0.000001f);
    const float sw = float(box.source_width), sh = float(box.source_height);
    const std::int64_t src_w = box.source_width, src_h = box.source_height;
    const std::uint8_t* src = box.pixels.data();
    const std::uint64_t src_len = box.pixels.size();

    // Samples per canvas pixel along each side of the box: one while the box
    // is at least as large as its source, else as many as source pixels fall
    // on one canvas pixel (at most 16).
    const auto samples_along = [](float source, float drawn) {
        const float per_pixel = source / std::max(drawn, 0.000001f);
        return per_pixel > 1.001f ? static_cast<int>(std::min(std::ceil(per_pixel - 0.001f), 16.0f)) : 1;
    };
    const int samples_u = samples_along(sw, box.width), samples_v = samples_along(sh, box.height);
    const float sample_weight = 1.0f / float(samples_u * samples_v);
    // Where the samples sit across the pixel, from its centre.
    std::array<float, 16> offsets_u{}, offsets_v{};
    for (int i = 0; i < samples_u; ++i) offsets_u[std::size_t(i)] = (float(i) + 0.5f) / float(samples_u) - 0.5f;
    for (int j = 0; j < samples_v; ++j) offsets_v[std::size_t(j)] = (float(j) + 0.5f) / float(samples_v) - 0.5f;
    // Adds the bilinear sample at box point (u, v), premultiplied, to acc.
    // The sizes are taken by value: the canvas bytes written meanwhile could
    // otherwise alias them and force a reload at every sample.
    const auto add_bilinear = [div_w, div_h, sw, sh, src_w, src_h, src, src_len](float u, float v, float acc[4]) {
        float fx = std::clamp((u / div_w) * sw - 0.5f, 0.0f, sw - 1.0f);
        float fy = std::clamp((v / div_h) * sh - 0.5f, 0.0f, sh - 1.0f);
        if (std::fabs(fx - std::round(fx)) < 1e-3f) fx = std::round(fx);
        if (std::fabs(fy - std::round(fy)) < 1e-3f) fy = std::round(fy);
        const float fx0 = std::floor(fx), fy0 = std::floor(fy);
        const float wx[2] = {1.0f - (fx - fx0), fx - fx0}, wy[2] = {1.0f - (fy - fy0), fy - fy0};
        const auto sx0 = static_cast<std::int64_t>(fx0), sy0 = static_cast<std::int64_t>(fy0);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const float wgt = wx[i] * wy[j];
                const std::int64_t col = sx0 + i, line = sy0 + j;
                if (wgt == 0.0f || col >= src_w || line >= src_h) continue;
                const std::uint64_t si = (std::uint64_t(line) * std::uint64_t(src_w) + std::uint64_t(col)) * 4;
                if (si + 4 > src_len) continue;
                const std::uint8_t* t = src + si;
                const float wa = wgt * float(t[3]);
                acc[0] += wa * float(t[0]), acc[1] += wa * float(t[1]), acc[2] += wa * float(t[2]);
                acc[3] += wa;
            }
    };

    // Rows are independent: each reads the source and writes only its own row.
    parallel::parallel_for(
        rect->y0, rect->y1,
        [&](std::size_t row_begin, std::size_t row_end) {
            for (std::size_t py = row_begin; py < row_end; ++py) {
                const float dy = (float(py) + 0.5f) - cy;
                std::uint8_t* row = canvas.data() + (std::uint64_t(py) * cw) * 4;
                for (std::uint32_t px = rect->x0; px < rect->x1; ++px) {
                    const float dx = (float(px) + 0.5f) - cx;
                    const float u = dx * cs + dy * sn + half_w;
                    const float v = dy * cs - dx * sn + half_h;
                    // How much of this pixel the box covers, from the pixel
                    // centre's distance to each edge (in canvas pixels), so a
                    // turned or scaled box has smooth edges while one placed
                    // on whole pixels covers them fully.
                    const auto inside = [](float d) { return std::clamp(d + 0.5f, 0.0f, 1.0f); };
                    const float coverage = inside(u) * inside(box.width - u) * inside(v) * inside(box.height - v);
                    if (!(coverage > 0.0f)) continue;
                    // The colour: bilinear between the four source pixels
                    // around each sample point (edge pixels repeat), in
                    // premultiplied alpha; whole-pixel positions read one
                    // pixel exactly. A box drawn smaller than its source
                    // takes a grid of samples across the pixel, so every
                    // source pixel under it counts and a thin line keeps its
                    // share instead of falling between two samples.
                    float acc[4] = {0, 0, 0, 0};
                    if (samples_u == 1 && samples_v == 1) {
                        add_bilinear(u, v, acc);
                    } else {
                        for (int j = 0; j < samples_v; ++j)
                            for (int i = 0; i < samples_u; ++i)
                                add_bilinear(u + offsets_u[std::size_t(i)], v + offsets_v[std::size_t(j)], acc);
                        for (float& a : acc) a *= sample_weight;
                    }
                    const std::uint8_t alpha = to_byte(acc[3] * coverage);
                    if (alpha == 0) continue;
                    const std::uint8_t sample[4] = {to_byte(acc[0] / acc[3]), to_byte(acc[1] / acc[3]),
                                                    to_byte(acc[2] / acc[3]), alpha};
                    const std::uint8_t* s = sample;
                    std::uint8_t* d = row + std::uint64_t(px) * 4;
                    if (s[3] == 255) {  // opaque: source-over gives the source exactly
                        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                        continue;
                    }
                    const float sa = float(s[3]) / 255.0f, da = float(d[3]) / 255.0f;
                    const float oa = (1.0f - sa) * da + sa;
                    for (int c = 0; c < 3; ++c)
                        d[c] = to_byte((float(d[c]) * da * (1.0f - sa) + float(s[c]) * sa) / oa);
                    d[3] = to_byte(oa * 255.0f);
                }
            }
        },
        16);
    return rect;
}

}  // namespace mesk::ordra_gui
