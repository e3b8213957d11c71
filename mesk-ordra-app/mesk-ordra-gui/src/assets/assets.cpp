/*
 * Finds files in the table compiled into the program and turns them into icon handles or the
 * decoded window icon. Lookups drop one leading "assets/" and compare paths by component. A plain
 * lookup reports a missing file to its caller, while the icon functions log the fault and abort.
 */
#include "assets/assets.hpp"

#include "assets/embedded_files.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/log.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace mesk::ordra_gui {
namespace {

// Compares two paths component by component; "/" and "\" separate and
// repeated separators do not count.
bool same_path(std::string_view a, std::string_view b) {
    // Cuts the next component off the front of the view. Separators are skipped first, so an empty
    // result means the path has ended.
    auto next = [](std::string_view& s) {
        while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
        std::size_t end = 0;
        while (end < s.size() && s[end] != '/' && s[end] != '\\') ++end;
        std::string_view part = s.substr(0, end);
        s.remove_prefix(end);
        return part;
    };
    for (;;) {
        // "icons//a.svg" and "icons\a.svg" both give "icons", "a.svg" and then an empty part, so
        // they match. A trailing separator makes no difference either.
        std::string_view pa = next(a), pb = next(b);
        if (pa != pb) return false;
        if (pa.empty()) return true;
    }
}

std::string_view strip_root(std::string_view p) {
    if (p.size() >= 7 && p.substr(0, 7) == "assets/") p.remove_prefix(7);
    return p;
}

// Being noreturn, it lets callers use the checked value straight after the test.
[[noreturn]] void die(const std::string& message) {
    log::error("mesk_ordra_gui::assets", "{}", message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

}  // namespace

std::optional<std::span<const std::uint8_t>> find_embedded_file(std::string_view path) {
    const std::string_view p = strip_root(path);
    for (std::size_t i = 0; i < assets_data::kFileCount; ++i) {
        const auto& f = assets_data::kFiles[i];
        if (same_path(p, f.path)) return std::span<const std::uint8_t>(f.bytes, f.size);
    }
    return std::nullopt;
}

ui::SvgHandle embedded_asset(std::string_view path) {
    // One handle per file, made on first use, so views can ask every frame.
    static std::mutex mutex;
    // Keyed by the address of the embedded bytes, so different spellings of one path share a
    // handle.
    static std::map<const unsigned char*, ui::SvgHandle> handles;
    auto bytes = find_embedded_file(path);
    if (!bytes) die("missing embedded GUI asset: " + std::string(strip_root(path)));
    std::lock_guard lock(mutex);
    auto it = handles.find(bytes->data());
    if (it == handles.end())
        it = handles.emplace(bytes->data(), ui::SvgHandle::from_memory(std::string(bytes->begin(), bytes->end()))).first;
    // The handle is copied out while the lock is still held.
    return it->second;
}

WindowIcon window_icon() {
    auto bytes = find_embedded_file("mesk-icon.png");
    if (!bytes) die("missing embedded GUI asset: mesk-icon.png");
    auto image = io::decode_picture(*bytes, io::ImageFormat::Png);
    if (!image) die("embedded MESK window icon must decode: " + io::image_error_message(image.error()));
    // Both tests are needed: for a 2 by 2 picture, 17 bytes would pass the division alone. The
    // cast makes the product 64 bits wide, so large sizes do not wrap.
    if (image->pixels.size() % 4 != 0 ||
        image->pixels.size() / 4 != static_cast<std::uint64_t>(image->width) * image->height)
        die("embedded MESK window icon must have valid RGBA dimensions");
    return WindowIcon{{image->pixels.begin(), image->pixels.end()}, image->width, image->height};
}

}  // namespace mesk::ordra_gui
