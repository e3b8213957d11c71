#include "mesk/kra/sidecar.hpp"

#include "mesk/kra/zip_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/json.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <charconv>

template <>
struct mesk::json::Record<mesk::kra::SidecarEntry> {
    static const RecordForm<mesk::kra::SidecarEntry>& form() {
        using E = mesk::kra::SidecarEntry;
        static const Field<E> f[] = {
            field<&E::kra_filename>("kra_filename"),
            field<&E::layer_id>("layer_id"),
            field<&E::has_heightmap>("has_heightmap"),
            field<&E::has_wetness>("has_wetness"),
        };
        static const RecordForm<E> rf{"struct SidecarEntry", f};
        return rf;
    }
};

template <>
struct mesk::json::Record<mesk::kra::SidecarManifest> {
    static const RecordForm<mesk::kra::SidecarManifest>& form() {
        using M = mesk::kra::SidecarManifest;
        static const Field<M> f[] = {
            field<&M::version>("version"),
            field<&M::entries>("entries"),
        };
        static const RecordForm<M> rf{"struct SidecarManifest", f};
        return rf;
    }
};

namespace mesk::kra {

namespace {

constexpr std::uint64_t kMaxManifestBytes = 16ULL << 20;

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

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
    if (!cur.empty()) out.push_back(text::from_utf32(cur));
    return out;
}

const std::string* find_ending(const std::vector<std::string>& names, std::initializer_list<std::string> endings) {
    for (const auto& n : names)
        for (const auto& e : endings)
            if (std::string_view(n).ends_with(e)) return &n;
    return nullptr;
}

std::optional<std::string> read_text(const ZipReader& archive, const std::string& name) {
    auto bytes = archive.read(name, kMaxManifestBytes);
    if (!bytes) return std::nullopt;
    std::string s(bytes->begin(), bytes->end());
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

void apply_sidecars(protocol::Layer& layer, const ZipReader& archive, const std::vector<std::string>& names,
                    const std::optional<SidecarManifest>& manifest, std::string_view filename,
                    std::uint64_t drawn_id, std::uint32_t canvas_width, std::uint32_t canvas_height) {
    std::uint64_t id = drawn_id;
    if (manifest)
        for (const auto& e : manifest->entries)
            if (e.kra_filename == filename) {
                id = e.layer_id;
                break;
            }
    const std::string base = fmt::format("mesk_layer_{}", id);
    const std::string file(filename);
    const std::uint64_t canvas_bytes = static_cast<std::uint64_t>(canvas_width) * canvas_height * 4;
    if (const auto* n = find_ending(names, {base + ".meskraw"})) {
        if (auto b = archive.read(*n, canvas_bytes); b && b->size() == canvas_bytes) layer.pixels = std::move(*b);
    }
    if (const auto* n = find_ending(names, {base + ".meskheightmap", file + ".meskheightmap"})) {
        if (auto b = archive.read(*n, kMaxKraEntryBytes)) layer.heightmap = std::move(*b);
    }
    if (const auto* n = find_ending(names, {base + ".meskimpasto", file + ".meskimpasto"})) {
        if (auto t = read_text(archive, *n)) {
            std::vector<float> v;
            for (const auto& p : split_space(*t))
                if (auto f = number_text::parse_f32(p)) v.push_back(*f);
            if (v.size() >= 3) {
                layer.impasto_depth = v[0];
                layer.impasto_angle = v[1];
                layer.impasto_altitude = v[2];
            }
        }
    }
    if (const auto* n = find_ending(names, {base + ".meskwetness", file + ".meskwetness"})) {
        if (auto b = archive.read(*n, kMaxKraEntryBytes)) layer.wetness_map = std::move(*b);
    }
    if (const auto* n = find_ending(names, {base + ".meskphysics", file + ".meskphysics"})) {
        if (auto t = read_text(archive, *n)) {
            const auto p = split_space(*t);
            if (!p.empty()) {
                std::string_view s = p[0];
                std::int64_t v = 0;
                if (!s.empty() && s.front() == '+') s.remove_prefix(1);
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                const bool ok = !s.empty() && ec == std::errc{} && end == s.data() + s.size() &&
                                !(p[0].size() > 1 && p[0][0] == '+' && p[0][1] == '-');
                layer.wetness_updated_unix_ms = ok ? v : 0;
            }
            if (p.size() > 1) layer.drying_half_life_secs = number_text::parse_f32(p[1]).value_or(0.0f);
        }
    }
}

}  // namespace kra_import

namespace kra_export {

std::expected<std::string, std::string> write_sidecar_manifest(const SidecarManifest& manifest) {
    return json::to_text(manifest);
}

std::string impasto_text(const protocol::Layer& layer) {
    return number_text::format_f32_plain(layer.impasto_depth) + " " +
           number_text::format_f32_plain(layer.impasto_angle) + " " +
           number_text::format_f32_plain(layer.impasto_altitude);
}

std::string physics_text(const protocol::Layer& layer) {
    return fmt::format("{} {}", layer.wetness_updated_unix_ms,
                       number_text::format_f32_plain(layer.drying_half_life_secs));
}

}  // namespace kra_export
}  // namespace mesk::kra
