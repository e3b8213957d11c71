/*
 * Moves text and pictures between the application and the toolkit's clipboard, and turns a desktop
 * program's output into RGBA when the toolkit reports an error. An image read tries facility_image
 * first; only its error leads to fallback_image, which runs a program through the ProcessRunner,
 * checks a PNG's header and then decodes the bytes. get_image does both steps in one call, while
 * get_image_task splits them between a clipboard task and a background task. Failures of the
 * fallback become an empty result, with a log line when the bytes were refused or did not decode.
 */
#include "io/clipboard.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/clipboard.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mesk::ordra_gui::io::clipboard {

namespace {

// The lines of a program's output, without surrounding blanks.
std::vector<std::string_view> lines_of(const std::vector<std::uint8_t>& bytes) {
    // The views point into `bytes`, so the caller's vector must outlive the result. Blank lines
    // are dropped, and a last line without a newline still counts.
    std::vector<std::string_view> lines;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The program's bytes that hold an image: wl-paste asked for a type taken
// from the fixed list (never from its output), or xclip asked for PNG.
std::optional<std::vector<std::uint8_t>> fetch_encoded(ProcessRunner& runner, bool wayland) {
    if (!wayland) return runner.run({"xclip", "-selection", "clipboard", "-target", "image/png", "-o"}, kImageLimits);
    // On Wayland two programs run one after the other, each with its own 5 second limit, so the
    // whole fetch can take about 10 seconds.
    const auto listed = runner.run({"wl-paste", "--list-types"}, kTypeListLimits);
    if (!listed) return std::nullopt;
    const auto offered = lines_of(*listed);
    // The outer loop runs over the fixed list, so its order decides: if the program offers
    // image/jpeg before image/png, PNG is still asked for.
    for (std::string_view type : kWaylandImageTypes)
        if (std::find(offered.begin(), offered.end(), type) != offered.end())
            return runner.run({"wl-paste", "--type", std::string(type)}, kImageLimits);
    return std::nullopt;
}

// libpng sets up a row buffer as wide as the header says before the
// picture decoder's own size check runs, so a few hundred bytes could cost
// gigabytes; a PNG whose header alone exceeds the decoder's limit is refused
// here first.
bool png_header_too_large(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height are the big-endian words at offsets 16 and 20, so 24 bytes must be there
    // before they are read. Shorter data and other formats return false and go on to the decoder.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return false;
    auto be32 = [&](std::size_t at) {
        // The most significant byte comes first: 00 00 01 00 gives 256.
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
               std::uint32_t(bytes[at + 3]);
    };
    // 16-bit RGBA is the widest sample form: 8 bytes a pixel.
    return !checked_buffer_size(be32(16), be32(20), 8, mesk::io::kDecodeAllocationLimit);
}

}  // namespace

std::expected<void, std::string> set_text(ui::Clipboard& clipboard, std::string text) {
    clipboard.write(std::move(text));
    return {};
}

std::optional<std::string> get_text(ui::Clipboard& clipboard) {
    std::string text = clipboard.read();
    // An empty read counts as no text, so callers never receive an empty string.
    if (text.empty()) return std::nullopt;
    return text;
}

std::expected<void, std::string> set_image(ui::Clipboard& clipboard, std::span<const std::uint8_t> rgba,
                                           std::uint32_t width, std::uint32_t height) {
    if (auto written = clipboard.write_image(rgba, width, height); !written)
        return std::unexpected("Clipboard set: " + written.error());
    return {};
}

std::expected<std::optional<RgbaPicture>, std::string> facility_image(ui::Clipboard& clipboard) {
    auto image = clipboard.read_image();
    if (!image) return std::unexpected(std::move(image.error()));
    const std::uint32_t w = image->width, h = image->height;
    const auto rgba = checked_buffer_size(w, h, 4);
    const auto rgb = checked_buffer_size(w, h, 3);
    // An empty picture or a size that overflows is a successful read without an image, not an
    // error, so it does not start the fallback.
    if (w == 0 || h == 0 || !rgba || !rgb) return std::optional<RgbaPicture>{};
    // w and h were copied out earlier; only the byte buffer is moved, so RGBA data is not copied
    // again.
    if (image->bytes.size() == *rgba) return RgbaPicture{std::move(image->bytes), w, h};
    if (image->bytes.size() != *rgb) return std::optional<RgbaPicture>{};
    RgbaPicture picture{std::vector<std::uint8_t>(*rgba), w, h};
    // The counter is 64-bit because w * h can exceed 32 bits. For a 2 x 1 picture, pixel 1 is
    // copied from byte 3 to byte 4 and its alpha goes to byte 7.
    for (std::uint64_t i = 0, n = std::uint64_t(w) * h; i < n; ++i) {
        std::memcpy(picture.pixels.data() + i * 4, image->bytes.data() + i * 3, 3);
        picture.pixels[i * 4 + 3] = 255;
    }
    return picture;
}

bool wayland_session() { return wayland_session(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")); }

bool wayland_session(const char* wayland_display, const char* session_type) {
    // Only a null pointer means unset: a WAYLAND_DISPLAY that is set but empty still selects
    // Wayland.
    return wayland_display != nullptr || (session_type != nullptr && std::string_view(session_type) == "wayland");
}

std::optional<RgbaPicture> fallback_image(ProcessRunner& runner, bool wayland) {
    const auto bytes = fetch_encoded(runner, wayland);
    if (!bytes || bytes->empty()) return std::nullopt;
    if (png_header_too_large(*bytes)) {
        log::info(kLogTarget, "the clipboard program's picture is too large to decode");
        return std::nullopt;
    }
    // The decoder checks the picture's size before it allocates its buffers.
    auto decoded = mesk::io::decode_picture_guessed(*bytes);
    if (!decoded) {
        log::info(kLogTarget, "the clipboard program's picture does not decode: {}",
                  mesk::io::image_error_message(decoded.error()));
        return std::nullopt;
    }
    return RgbaPicture{{decoded->pixels.begin(), decoded->pixels.end()}, decoded->width, decoded->height};
}

std::optional<RgbaPicture> get_image(ui::Clipboard& clipboard, ProcessRunner& runner, bool wayland) {
    auto direct = facility_image(clipboard);
    // A successful read ends here even when it holds no picture; only an error goes on to the
    // programs.
    if (direct) return std::move(*direct);
    log::info(kLogTarget, "reading the image through the clipboard failed: {}", direct.error());
    return fallback_image(runner, wayland);
}

ui::Task get_image_task(ImageMessage to_message) {
    return ui::Task::clipboard([to_message = std::move(to_message)](ui::Clipboard& clipboard) -> ui::Task {
        auto direct = facility_image(clipboard);
        if (direct) return ui::Task::done(to_message(std::move(*direct)));
        log::info(kLogTarget, "reading the image through the clipboard failed: {}", direct.error());
        // The environment is read while this capture is built, before the background work starts.
        // The worker gets its own copy of to_message and makes its own runner, so it shares
        // neither with the clipboard callback.
        return ui::Task::perform([to_message, wayland = wayland_session()] {
            SystemProcessRunner runner;
            return to_message(fallback_image(runner, wayland));
        });
    });
}

}  // namespace mesk::ordra_gui::io::clipboard
