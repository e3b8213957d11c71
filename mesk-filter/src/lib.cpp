#include "mesk/filter/filter.hpp"

#include "mask_check.hpp"
#include "scratch.hpp"
#include "mesk/filter/auto_adjust.hpp"
#include "mesk/filter/blur.hpp"
#include "mesk/filter/blur_gamma.hpp"
#include "mesk/filter/color_adj.hpp"
#include "mesk/filter/curves.hpp"
#include "mesk/filter/gradient_map.hpp"
#include "mesk/filter/selection_blend.hpp"
#include "mesk/filter/unsharp.hpp"
#include "mesk/filter/color_mode.hpp"
#include "mesk/filter/dehaze.hpp"
#include "mesk/filter/distort.hpp"
#include "mesk/filter/noise.hpp"
#include "mesk/filter/procedural.hpp"
#include "mesk/filter/quantize.hpp"
#include "mesk/filter/stylize.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/progress.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <cstring>
#include <variant>
#include <vector>

namespace mesk::filter {

namespace {

using Json = nlohmann::json;
using Result = std::expected<bool, std::string>;

// How a filter is called. The dispatcher applies the mask and detects the
// change for all but the self-masking ones.
using WithParams = void (*)(Image, const Json&);
using WithoutParams = void (*)(Image);
// One operation serving several ids; it marks the layer on every call.
using WithId = void (*)(Image, std::string_view, const Json&);
// Applies the mask and reports the change itself.
struct SelfMasking {
    Result (*run)(Image, const Json&, Mask);
};
// A conversion that may fail; called without a mask.
struct Conversion {
    Result (*run)(Image, const Json&, Mask);
};
using Operation = std::variant<WithParams, WithoutParams, WithId, SelfMasking, Conversion>;

// The palette that "indexed" builds is only for the colour-mode conversion.
Result run_indexed(Image image, const Json& params, Mask mask) {
    auto r = indexed(image, params, mask);
    if (!r) return std::unexpected(std::move(r.error()));
    return r->changed;
}

// The sky picture may be missing or unreadable; that is reported to the
// caller instead of being only logged. The call seed every procedural call
// draws is drawn here too, so the thread's generator advances alike.
Result run_sky_replacement(Image image, const Json& params, Mask) {
    (void)mesk::rng::thread_rng().next_u32();
    return sky_replacement(image, params);
}

struct Entry {
    std::string_view id;
    Operation op;
};

// The catalogue. An id that is not listed is answered with "Unknown filter".
const Entry kCatalogue[] = {
    {"box_blur", WithParams{box_blur}},
    {"gaussian_blur", WithParams{gaussian_blur}},
    {"motion_blur", WithParams{motion_blur}},
    {"median_filter", WithParams{median_filter}},
    {"box_blur_gamma", WithParams{box_blur_gamma}},
    {"gaussian_blur_gamma", WithParams{gaussian_blur_gamma}},
    {"unsharp_mask", WithParams{unsharp_mask}},

    {"levels", WithParams{levels}},
    {"curves", WithParams{curves}},
    {"exposure", WithParams{exposure}},
    {"gamma_correction", WithParams{gamma_correction}},
    {"posterize", WithParams{posterize}},
    {"threshold", WithParams{threshold}},
    {"brightness_contrast", WithParams{brightness_contrast}},
    {"brightness_contrast_ps", WithParams{brightness_contrast}},
    {"invert", WithoutParams{invert}},
    {"grayscale", WithoutParams{grayscale}},

    {"hue_saturation", WithParams{hue_saturation}},
    {"vibrance", WithParams{vibrance}},

    {"auto_tone", SelfMasking{auto_tone}},
    {"auto_color", SelfMasking{auto_color}},
    {"auto_contrast", SelfMasking{auto_contrast}},

    {"channel_mixer", WithParams{channel_mixer}},
    {"black_and_white", WithParams{black_and_white}},
    {"extract_channel", WithParams{extract_channel}},
    {"selective_color", WithParams{selective_color}},

    {"gradient_map", WithParams{gradient_map}},

    {"noise_pattern", WithParams{noise_pattern}},
    {"clouds", WithParams{clouds}},
    {"add_noise", WithParams{add_noise}},

    {"cmyk", Conversion{cmyk}},
    {"bitmap", Conversion{bitmap}},
    {"indexed", Conversion{run_indexed}},
    {"reduce_colors", SelfMasking{reduce_colors}},

    {"mosaic", WithParams{mosaic}},
    {"oil_paint", WithParams{oil_paint}},
    {"crystallize", WithParams{crystallize}},
    {"border", WithParams{border}},
    {"emboss", WithoutParams{emboss}},
    {"sharpen", WithoutParams{sharpen}},
    {"find_edges", WithoutParams{find_edges}},

    {"pinch", WithParams{pinch}},
    {"twirl", WithParams{twirl}},
    {"dehaze", WithParams{dehaze}},

    {"texture_clouds", WithId{procedural_texture}},
    {"texture_grass", WithId{procedural_texture}},
    {"texture_sand", WithId{procedural_texture}},
    {"texture_dirt", WithId{procedural_texture}},
    {"texture_water", WithId{procedural_texture}},
    {"texture_rain", WithId{procedural_texture}},
    {"texture_stone", WithId{procedural_texture}},
    {"texture_bricks", WithId{procedural_texture}},
    {"texture_wood_oak", WithId{procedural_texture}},
    {"texture_wood_pine", WithId{procedural_texture}},
    {"texture_wood_dark", WithId{procedural_texture}},
    {"texture_metal_steel", WithId{procedural_texture}},
    {"texture_metal_gold", WithId{procedural_texture}},
    {"texture_metal_copper", WithId{procedural_texture}},
    {"texture_linen", WithId{procedural_texture}},
    {"texture_glass", WithId{procedural_texture}},
    {"sky_replacement", Conversion{run_sky_replacement}},
};

// Ids are short: compare lengths first, then the bytes.
const Entry* find_filter(std::string_view id) {
    for (const Entry& e : kCatalogue)
        if (e.id.size() == id.size() && std::memcmp(e.id.data(), id.data(), id.size()) == 0) return &e;
    return nullptr;
}

// A filter stopped on request (its loops skip what is left once a stop is
// asked for) leaves the pixels as they were.
Result put_back(Image image, std::span<const std::uint8_t> before) {
    std::memcpy(image.pixels.data(), before.data(), std::min(before.size(), image.pixels.size()));
    return std::unexpected(std::string(progress::kStoppedText));
}

}  // namespace

void blend_by_selection(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> before,
                        std::span<const std::uint8_t> mask) {
    const std::size_t count = std::min({pixels.size() / 4, before.size() / 4, mask.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned m = mask[i];
        if (m == 255) continue;
        std::uint8_t* p = pixels.data() + i * 4;
        const std::uint8_t* b = before.data() + i * 4;
        if (m == 0) {
            std::memcpy(p, b, 4);
            continue;
        }
        const unsigned alpha = (b[3] * (255 - m) + p[3] * m + 127) / 255;
        // Colours mix by their alpha, so a feathered edge never takes on the
        // colour a transparent pixel hid before or after the filter.
        const unsigned wb = b[3] * (255 - m), wp = p[3] * m;
        const bool straight = b[3] == p[3] || alpha == 0;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(straight ? (b[c] * (255 - m) + p[c] * m + 127) / 255
                                                      : (b[c] * wb + p[c] * wp + (wb + wp) / 2) / (wb + wp));
        p[3] = static_cast<std::uint8_t>(alpha);
    }
}

std::expected<bool, std::string> apply_filter(Image image, bool& dirty, std::string_view id, const Json& params,
                                              Mask mask) {
    if (auto err = detail::check_mask(image, mask)) return std::unexpected(std::move(*err));
    const Entry* entry = find_filter(id);
    if (!entry) return std::unexpected(fmt::format("Unknown filter: {}", id));

    if (const auto* self = std::get_if<SelfMasking>(&entry->op)) {
        // These read only the selected pixels; a feathered edge is then faded
        // as for every other filter.
        // Watched work may be stopped halfway: it keeps the pixels to put back.
        std::optional<detail::Scratch<std::uint8_t>> before;
        if (mask || progress::here().control) before.emplace(detail::copy_of(image.pixels));
        Result r = self->run(image, params, mask);
        if (progress::stop_requested()) return put_back(image, before->view());
        if (r && *r && mask) blend_by_selection(image.pixels, before->view(), *mask);
        if (r && *r) dirty = true;
        return r;
    }

    const detail::Scratch<std::uint8_t> before = detail::copy_of(image.pixels);
    if (const auto* op = std::get_if<WithParams>(&entry->op)) {
        (*op)(image, params);
    } else if (const auto* bare = std::get_if<WithoutParams>(&entry->op)) {
        (*bare)(image);
    } else if (const auto* named = std::get_if<WithId>(&entry->op)) {
        (*named)(image, id, params);
        dirty = true;  // these operations mark the layer on every call
    } else if (const auto* conversion = std::get_if<Conversion>(&entry->op)) {
        Result r = conversion->run(image, params, std::nullopt);
        if (progress::stop_requested()) return put_back(image, before.view());
        if (!r) return r;
    }
    if (progress::stop_requested()) return put_back(image, before.view());

    if (mask) blend_by_selection(image.pixels, before.view(), *mask);
    const bool changed = image.pixels.size() != before.size() ||
                         (!before.view().empty() && std::memcmp(image.pixels.data(), before.data(), before.size()) != 0);
    if (changed) dirty = true;
    return changed;
}

void apply_filter_or_log(Image image, bool& dirty, std::string_view id, const Json& params) {
    auto r = apply_filter(image, dirty, id, params, std::nullopt);
    if (!r) mesk::log::warn("mesk_filter", "{}", r.error());
    dirty = true;
}

std::expected<bool, std::string> apply_filter(protocol::Layer& layer, std::string_view id, const Json& params,
                                              Mask mask) {
    return apply_filter(Image{layer.pixels, layer.width, layer.height}, layer.dirty, id, params, mask);
}

void apply_filter_or_log(protocol::Layer& layer, std::string_view id, const Json& params) {
    apply_filter_or_log(Image{layer.pixels, layer.width, layer.height}, layer.dirty, id, params);
}

}  // namespace mesk::filter
