/*
 * Restores per-layer painting data from extra entries in a zip archive and writes the matching
 * text forms. A JSON manifest is parsed and flattened into pairs of file name and layer id;
 * apply_sidecars then takes one such id and file name, finds entries by the ending of their names,
 * and fills a protocol::Layer. Missing or unreadable entries leave the layer's values as they
 * were, while a refused memory budget charge is returned as an error. The text writers at the end
 * must keep the field order that apply_sidecars reads.
 */
#include "mesk/kra/sidecar.hpp"

#include "mesk/kra/zip_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/json.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace mesk::json {

// The quoted names belong to the stored manifest, so renaming one changes the format, even if the
// C++ member keeps its name.
MESK_JSON_RECORD(mesk::kra::SidecarEntry, "struct SidecarEntry", field<&T::kra_filename>("kra_filename"),
                 field<&T::layer_id>("layer_id"), field<&T::has_heightmap>("has_heightmap"),
                 field<&T::has_wetness>("has_wetness"));

MESK_JSON_RECORD(mesk::kra::SidecarManifest, "struct SidecarManifest", field<&T::version>("version"),
                 field<&T::entries>("entries"));

}  // namespace mesk::json

namespace mesk::kra {

namespace {

// 16 MiB, passed as the read limit for every text entry: the manifest as well as the impasto and
// physics files.
constexpr std::uint64_t kMaxManifestBytes = 16ULL << 20;

// Takes decoded code points, not bytes: 0xA0 is a space here, but as a byte it is also the second
// half of "à" in UTF-8.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Runs of spaces give no empty tokens, so " 1  2" yields "1" and "2".
std::vector<std::string> split_space(std::string_view s) {
    std::vector<std::string> out;
    std::u32string cur;
    for (char32_t c : text::to_utf32(s)) {
        if (is_space(c)) {
            if (!cur.empty()) out.push_back(text::from_utf32(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last token has no space after it to flush it.
    if (!cur.empty()) out.push_back(text::from_utf32(cur));
    return out;
}

// The first entry, in archive order, that ends with one of the endings.
const std::string* find_ending(const ZipReader& archive, std::initializer_list<std::string> endings) {
    // The size of the name list stands for "not found". The lowest index wins, so the order of the
    // endings gives no priority. The result points into the archive's own list.
    std::size_t best = archive.names().size();
    for (const auto& e : endings) best = std::min(best, archive.suffix_index(e));
    return best < archive.names().size() ? &archive.names()[best] : nullptr;
}

std::optional<std::string> read_text(const ZipReader& archive, const std::string& name) {
    auto bytes = archive.read(name, kMaxManifestBytes);
    if (!bytes) return std::nullopt;
    std::string s(bytes->begin(), bytes->end());
    // Checked here because split_space later decodes the text to UTF-32.
    if (!text::is_valid_utf8(s)) return std::nullopt;
    return s;
}

}  // namespace

namespace kra_import {

std::optional<SidecarManifest> parse_sidecar_manifest(std::string_view text) {
    auto m = json::from_text<SidecarManifest>(text);
    if (!m) return std::nullopt;
    return std::move(*m);
}

std::optional<SidecarManifest> read_sidecar_manifest(const ZipReader& archive, const std::string& name) {
    auto s = read_text(archive, name);
    if (!s) return std::nullopt;
    return parse_sidecar_manifest(*s);
}

// An absent manifest gives an empty result, so callers need no separate case.
SidecarIds sidecar_ids(const std::optional<SidecarManifest>& manifest) {
    SidecarIds ids;
    if (manifest)
        for (const auto& e : manifest->entries) ids.emplace(e.kra_filename, e.layer_id);
    return ids;
}

// Steps run in sequence on the layer itself, so an error from a later map leaves the earlier
// changes in place.
std::expected<void, std::string> apply_sidecars(protocol::Layer& layer, const ZipReader& archive, std::uint64_t id,
                                                std::string_view filename, std::uint32_t canvas_width,
                                                std::uint32_t canvas_height, memory::Budget& budget) {
    const std::string base = fmt::format("mesk_layer_{}", id);
    const std::string file(filename);
    // Widened before multiplying: 70000 x 70000 x 4 is 19,600,000,000, which does not fit in 32
    // bits.
    const std::uint64_t canvas_bytes = static_cast<std::uint64_t>(canvas_width) * canvas_height * 4;
    // A map of more bytes than the canvas has is damaged, however far its entry inflates.
    const auto read_map = [&](const std::string& name) -> std::expected<std::optional<PixelBytes>, std::string> {
        auto b = archive.read(name, canvas_bytes);
        // Two levels of result: an empty optional means the entry could not be read and is
        // skipped, an error means the budget refused it and the import of this layer stops.
        if (!b) return std::nullopt;
        if (auto c = budget.charge(b->size(), fmt::format("The painting maps of layer '{}'", layer.name)); !c)
            return std::unexpected(c.error());
        return PixelBytes(*b);  // the archive hands out plain vectors
    };
    if (const auto* n = find_ending(archive, {base + ".meskraw"})) {
        // Pixels need the exact canvas size, four bytes each; a shorter entry is ignored, whereas
        // the maps accept one.
        if (auto b = archive.read(*n, canvas_bytes); b && b->size() == canvas_bytes) layer.pixels = *b;
    }
    if (const auto* n = find_ending(archive, {base + ".meskheightmap", file + ".meskheightmap"})) {
        auto m = read_map(*n);
        if (!m) return std::unexpected(m.error());
        if (*m) layer.heightmap = std::move(**m);
    }
    if (const auto* n = find_ending(archive, {base + ".meskimpasto", file + ".meskimpasto"})) {
        if (auto t = read_text(archive, *n)) {
            std::vector<float> v;
            // Tokens that do not parse are dropped before counting, so "0.5 x 45 30" still gives
            // 0.5, 45 and 30. With fewer than three numbers, none of the fields change.
            for (const auto& p : split_space(*t))
                if (auto f = number_text::parse_f32(p)) v.push_back(*f);
            if (v.size() >= 3) {
                layer.impasto_depth = v[0];
                layer.impasto_angle = v[1];
                layer.impasto_altitude = v[2];
            }
        }
    }
    if (const auto* n = find_ending(archive, {base + ".meskwetness", file + ".meskwetness"})) {
        auto m = read_map(*n);
        if (!m) return std::unexpected(m.error());
        if (*m) layer.wetness_map = std::move(**m);
    }
    if (const auto* n = find_ending(archive, {base + ".meskphysics", file + ".meskphysics"})) {
        if (auto t = read_text(archive, *n)) {
            const auto p = split_space(*t);
            if (!p.empty()) {
                std::string_view s = p[0];
                std::int64_t v = 0;
                // from_chars accepts a leading minus but no plus, so the plus is removed first.
                if (!s.empty() && s.front() == '+') s.remove_prefix(1);
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                // The whole token must be a number in range: "12x" gives 0. The last test rejects
                // "+-5", which would otherwise pass as -5 once the plus is gone.
                const bool ok = !s.empty() && ec == std::errc{} && end == s.data() + s.size() &&
                                !(p[0].size() > 1 && p[0][0] == '+' && p[0][1] == '-');
                layer.wetness_updated_unix_ms = ok ? v : 0;
            }
            // A missing second token keeps the layer's value, but one that does not parse sets it
            // to 0.
            if (p.size() > 1) layer.drying_half_life_secs = number_text::parse_f32(p[1]).value_or(0.0f);
        }
    }
    return {};
}

}  // namespace kra_import

namespace kra_export {

std::expected<std::string, std::string> write_sidecar_manifest(const SidecarManifest& manifest) {
    return json::to_text(manifest);
}

// Depth, angle, altitude: apply_sidecars assigns them by position.
std::string impasto_text(const protocol::Layer& layer) {
    return number_text::format_f32_plain(layer.impasto_depth) + " " +
           number_text::format_f32_plain(layer.impasto_angle) + " " +
           number_text::format_f32_plain(layer.impasto_altitude);
}

// The integer time comes first, since the reader parses the first token as an integer and the
// second as a float.
std::string physics_text(const protocol::Layer& layer) {
    return fmt::format("{} {}", layer.wetness_updated_unix_ms,
                       number_text::format_f32_plain(layer.drying_half_life_secs));
}

}  // namespace kra_export
}  // namespace mesk::kra
