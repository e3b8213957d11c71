// The custom shape library: one folder of SVG files, seeded with the built-in
// preset figures so that a fresh installation shows them as editable files.

#include "mesk/engine_api/custom_shapes.hpp"

#include <set>
#include <system_error>

#include "mesk/support/files.hpp"
#include "mesk/support/known_folders.hpp"
#include "mesk/support/text.hpp"

namespace mesk::engine_api {
namespace fs = std::filesystem;

namespace {

// A shape file is a small text; anything larger is not a shape.
constexpr std::uint64_t kMaxShapeFileBytes = 16u << 20;

// Gives the byte length of a UTF-8 character from its first byte: 0xC3, the lead byte of "é",
// shifted right by 5 is 0x6, so 2. Continuation and invalid bytes count as 1, so the result is
// never 0.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

fs::path default_custom_shapes_folder() {
    const auto base = known_folders::get(known_folders::Folder::LocalAppData);
    // Without a known local data folder, the library lives under the working directory.
    return (base ? *base : fs::path(".")) / "mesk" / "shapes";
}

// Turns a file stem into a label: "arrow_left" becomes "Arrow Left". Only the first character of
// each word changes, and doubled or trailing underscores stay as spaces.
std::string shape_display_name(std::string_view name) {
    std::string spaced(name);
    for (char& c : spaced)
        if (c == '_') c = ' ';
    std::string out;
    out.reserve(spaced.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = spaced.find(' ', start);
        const std::string_view word =
            std::string_view(spaced).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!word.empty()) {
            // The min keeps a character cut off at the end of the word from reaching past it.
            const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(word[0])), word.size());
            out += text::to_upper(word.substr(0, n));
            out += word.substr(n);
        }
        if (end == std::string::npos) break;
        out += ' ';
        start = end + 1;
    }
    return out;
}

void CustomShapeLibrary::refresh() {
    // Errors here are ignored: if the folder can't be made or listed, the built-in shapes are
    // still added from memory below.
    std::error_code ec;
    fs::create_directories(folder, ec);

    const auto builtins = vector::builtin_preset_shapes();
    for (const auto& [name, svg] : builtins) {
        const fs::path path = folder / (name + ".svg");
        std::error_code query;
        (void)fs::status(path, query);
        // A preset file that is already there is kept, so a user's edits to it survive a refresh,
        // while a deleted one is written again.
        if (query || !fs::exists(path, query)) (void)files::atomic_write(path, std::string_view(svg));
    }

    std::vector<CustomShapeEntry> entries;
    std::set<std::string, std::less<>> loaded;
    std::error_code list_error;
    fs::directory_iterator it(folder, list_error);
    if (!list_error) {
        for (const fs::directory_iterator end; it != end; it.increment(list_error)) {
            if (list_error) break;
            const fs::path& path = it->path();
            // ".svg" alone is a stem without an extension.
            if (path.extension() != ".svg") continue;
            const std::string stem = path.stem().string();
            if (!text::is_valid_utf8(stem)) continue;
            auto content = files::read_text_file(path, kMaxShapeFileBytes);
            if (!content || !text::is_valid_utf8(*content)) continue;
            // Recorded only once the content has been accepted, so a preset whose file is too
            // large, unreadable or not UTF-8 still gets its built-in version below.
            loaded.insert(stem);
            entries.push_back({stem, shape_display_name(stem), std::move(*content), 0});
        }
    }
    for (const auto& [name, svg] : builtins)
        if (!loaded.contains(name)) entries.push_back({name, shape_display_name(name), svg, 0});
    // An id is just the position in this list. Directory order is unspecified, so ids must not be
    // kept across a refresh.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].id = static_cast<std::uint32_t>(i);
    shapes = std::move(entries);
}

protocol::VectorShape build_custom_shape(std::string_view kind, float x1, float y1, float x2, float y2,
                                         const vector::PresetParams& params) {
    protocol::shape::SvgShape s;
    s.kind = std::string(kind);
    // The figure is generated from kind and params; the library's loaded entries are not consulted
    // here.
    s.svg = vector::preset_shape_svg(kind, params);
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.stroke = 2.0f;
    s.color = {0, 0, 0, 255};
    s.fill_color = {255, 255, 255, 255};
    s.fill = true;
    s.angle = 0.0f;
    s.opacity = 1.0f;
    s.hardness = 1.0f;
    return protocol::VectorShape(std::move(s));
}

}  // namespace mesk::engine_api
