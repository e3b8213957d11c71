// Decoding the viewer's pictures: the full-size preview of the selection and
// the small thumbnails of the grid, both on any thread. Files are decoded by
// their extension.
#include "viewer/pictures.hpp"
#include "viewer/viewer_state.hpp"

#include <mesk/io/picture_io.hpp>
#include <mesk/support/large_buffer.hpp>
#include <mesk/support/log.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mesk::ordra_gui::viewer {

namespace fs = std::filesystem;

namespace {

ui::ImageHandle handle_of(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    // The decoders and the resampler hand exactly width x height x 4 bytes.
    return *ui::ImageHandle::from_rgba(width, height, std::move(pixels));
}

// The decoded bytes in the form an image handle keeps. A large picture's
// storage asks for huge pages before the copy first touches it: faulting in
// hundreds of megabytes 4 KiB at a time takes longer than decoding them.
std::vector<std::uint8_t> handle_bytes(const PixelBytes& pixels) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels.size());
    large_buffer::advise(bytes.data(), pixels.size());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Where each target pixel of one axis takes its source: the run [first, last)
// when the axis shrinks or keeps its size, or the two neighbours with the
// weight of the second when it grows.
struct AxisSample {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    float weight = 0;
};

std::vector<AxisSample> axis_samples(std::uint32_t from, std::uint32_t to) {
    std::vector<AxisSample> samples(to);
    for (std::uint32_t i = 0; i < to; ++i) {
        if (to <= from) {
            // Each source pixel falls into exactly one target pixel.
            const auto first = static_cast<std::uint32_t>(std::uint64_t(i) * from / to);
            const auto last = static_cast<std::uint32_t>(std::uint64_t(i + 1) * from / to);
            samples[i] = {first, std::max(last, first + 1), 0.0f};
        } else {
            const double centre = (i + 0.5) * double(from) / double(to) - 0.5;
            const double clamped = std::clamp(centre, 0.0, double(from - 1));
            const auto first = static_cast<std::uint32_t>(std::floor(clamped));
            const std::uint32_t second = std::min(first + 1, from - 1);
            samples[i] = {first, second, static_cast<float>(clamped - first)};
        }
    }
    return samples;
}

// One sample as premultiplied floats: the bytes of the picture are straight
// colour, so the colour hidden under a transparent pixel never mixes in; the
// floats between the passes are premultiplied already.
void load(const std::uint8_t* p, float out[4]) {
    const float a = float(p[3]) / 255.0f;
    for (int c = 0; c < 3; ++c) out[c] = float(p[c]) * a;
    out[3] = float(p[3]);
}
void load(const float* p, float out[4]) { std::copy(p, p + 4, out); }

// One pass along rows (horizontal) or columns; channels stay as floats between
// the two passes so that a pixel is rounded once.
template <class Sample>
std::vector<float> resample_axis(std::span<const Sample> src, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t to, bool horizontal) {
    const std::uint32_t from = horizontal ? width : height;
    const std::uint32_t across = horizontal ? height : width;
    const bool grows = to > from;
    const auto samples = axis_samples(from, to);
    const std::uint32_t out_width = horizontal ? to : width;
    std::vector<float> out(std::size_t(to) * across * 4);
    auto at = [&](std::uint32_t along, std::uint32_t line) -> const Sample* {
        const std::size_t x = horizontal ? along : line;
        const std::size_t y = horizontal ? line : along;
        return &src[(y * width + x) * 4];
    };
    for (std::uint32_t line = 0; line < across; ++line) {
        for (std::uint32_t i = 0; i < to; ++i) {
            const AxisSample& s = samples[i];
            float acc[4] = {0, 0, 0, 0};
            float a[4], b[4];
            if (grows) {
                load(at(s.first, line), a);
                load(at(s.last, line), b);
                for (int c = 0; c < 4; ++c) acc[c] = a[c] + (b[c] - a[c]) * s.weight;
            } else {
                for (std::uint32_t k = s.first; k < s.last; ++k) {
                    load(at(k, line), a);
                    for (int c = 0; c < 4; ++c) acc[c] += a[c];
                }
                const float n = float(s.last - s.first);
                for (float& v : acc) v /= n;
            }
            const std::size_t x = horizontal ? i : line;
            const std::size_t y = horizontal ? line : i;
            std::copy(acc, acc + 4, &out[(y * out_width + x) * 4]);
        }
    }
    return out;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height) {
    const double box = kThumbnailBox;
    const double ratio = std::min(box / width, box / height);
    auto side = [&](std::uint32_t v) {
        const double scaled = std::round(v * ratio);
        return scaled < 1.0 ? 1u : static_cast<std::uint32_t>(std::min(scaled, box));
    };
    return {side(width), side(height)};
}

std::vector<std::uint8_t> resample_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height) {
    // The first pass reads the bytes and leaves floats for the second. It
    // runs along the axis that leaves fewer of them: rows first for most
    // pictures, columns first for a tall strip, whose rows-first floats
    // would take four times the picture's own bytes.
    const bool columns_first = std::uint64_t(width) * new_height < std::uint64_t(new_width) * height;
    const std::vector<float> work =
        columns_first ? resample_axis<float>(resample_axis<std::uint8_t>(pixels, width, height, new_height, false),
                                             width, new_height, new_width, true)
                      : resample_axis<float>(resample_axis<std::uint8_t>(pixels, width, height, new_width, true),
                                             new_width, height, new_height, false);
    std::vector<std::uint8_t> out(work.size());
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); };
    for (std::size_t i = 0; i < work.size(); i += 4) {
        const float alpha = work[i + 3];
        for (std::size_t c = 0; c < 3; ++c) out[i + c] = alpha > 0 ? byte(work[i + c] * 255.0f / alpha) : 0;
        out[i + 3] = byte(alpha);
    }
    return out;
}

WorkFlag make_work_flag() { return std::make_shared<progress::Control>(); }

void stop_work(const WorkFlag& flag) {
    if (flag) flag->request_stop();
}

std::optional<std::expected<ui::ImageHandle, std::string>> decode_preview(const fs::path& path, const WorkFlag& stop,
                                                                          PictureDecoder decode) {
    if (stop->stop_requested()) return std::nullopt;
    auto decoded = [&] {
        // The decoders look at the control between their rows.
        const progress::Scope watched(*stop);
        return decode ? decode(path) : io::decode_picture_file(path);
    }();
    // A picture nobody waits for any more is let go at once.
    if (stop->stop_requested()) return std::nullopt;
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    std::vector<std::uint8_t> bytes = handle_bytes(decoded->pixels);
    const std::uint32_t width = decoded->width, height = decoded->height;
    decoded = {};
    return handle_of(width, height, std::move(bytes));
}

std::optional<ui::ImageHandle> decode_thumbnail(const fs::path& path) {
    auto decoded = io::decode_picture_file(path);
    if (!decoded || decoded->width == 0 || decoded->height == 0) return std::nullopt;
    const auto [w, h] = thumbnail_size(decoded->width, decoded->height);
    auto pixels = resample_rgba(decoded->pixels, decoded->width, decoded->height, w, h);
    return handle_of(w, h, std::move(pixels));
}

void ViewerState::load_thumbnail(const fs::path& path) {
    if (thumbnails.contains(path) || failed_thumbnails.contains(path)) return;
    log::debug(kViewerLogTarget, "Lazy loading thumbnail for: {}", display_path(path));
    store_thumbnail(path, decode_thumbnail(path));
}

void ViewerState::store_thumbnail(const fs::path& path, std::optional<ui::ImageHandle> thumbnail) {
    loading_thumbnails.erase(path);
    if (thumbnail) thumbnails.emplace(path, std::move(*thumbnail));
    else failed_thumbnails.insert(path);
    drop_hidden_preview(*this);
}

void release_pictures(ViewerState& state) {
    ++state.preview_request;
    stop_work(state.preview_work);
    state.preview_wanted.reset();
    state.preview.reset();
    // The pictures being decoded are handed out again on the next opening.
    if (state.thumbnail_work) {
        stop_work(state.thumbnail_work);
        state.loading_thumbnails.clear();
        ++state.thumbnail_visit;
    }
}

void drop_hidden_preview(ViewerState& state) {
    if (state.preview && state.preview_wanted && !same_path(state.preview_of, *state.preview_wanted) &&
        state.thumbnails.contains(*state.preview_wanted))
        state.preview.reset();
}

}  // namespace mesk::ordra_gui::viewer
