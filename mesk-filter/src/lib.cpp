/*
 * Runs a filter found by its id and wraps it in the shared steps: mask check, a copy of the
 * pixels, the run itself, fading by the selection and the test for a change. The kind of callable
 * held by the catalogue row decides how it is invoked. A stop request puts the copied pixels back
 * and ends in an error. The layer and logging forms forward to the one apply_filter that takes an
 * Image.
 */
#include "mesk/filter/filter.hpp"

#include "mask_check.hpp"
#include "scratch.hpp"
#include "mesk/filter/catalogue.hpp"
#include "mesk/filter/selection_blend.hpp"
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
using namespace call;

// A filter stopped on request (its loops skip what is left once a stop is
// asked for) leaves the pixels as they were.
Result put_back(Image image, std::span<const std::uint8_t> before) {
    std::memcpy(image.pixels.data(), before.data(), std::min(before.size(), image.pixels.size()));
    return std::unexpected(std::string(progress::kStoppedText));
}

}  // namespace

// A mask byte of 255 keeps the filtered pixel, 0 restores the old one and values between mix the
// two. Spans of unequal length are cut to the pixels they have in common.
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
        // Adding 127 rounds the division to nearest: alphas 100 before and 200 after with m = 128
        // give (12700 + 25600 + 127) / 255 = 150.
        const unsigned alpha = (b[3] * (255 - m) + p[3] * m + 127) / 255;
        // Colours mix by their alpha, so a feathered edge never takes on the
        // colour a transparent pixel hid before or after the filter.
        const unsigned wb = b[3] * (255 - m), wp = p[3] * m;
        // With equal alphas the weights reduce to the plain mask mix. An alpha above 0 means wb +
        // wp is at least 128, so the weighted branch never divides by zero.
        const bool straight = b[3] == p[3] || alpha == 0;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(straight ? (b[c] * (255 - m) + p[c] * m + 127) / 255
                                                      : (b[c] * wb + p[c] * wp + (wb + wp) / 2) / (wb + wp));
        p[3] = static_cast<std::uint8_t>(alpha);
    }
}

// The value returned tells whether the pixels changed, and dirty is only raised here, never
// cleared.
std::expected<bool, std::string> apply_filter(Image image, bool& dirty, std::string_view id, const Json& params,
                                              Mask mask) {
    if (auto err = detail::check_mask(image, mask)) return std::unexpected(std::move(*err));
    const FilterRow* entry = find_filter_row(id);
    if (!entry) return std::unexpected(fmt::format("Unknown filter: {}", id));

    if (const auto* self = std::get_if<SelfMasking>(&entry->run)) {
        // These read only the selected pixels; a feathered edge is then faded
        // as for every other filter.
        // Watched work may be stopped halfway: it keeps the pixels to put back.
        std::optional<detail::Scratch<std::uint8_t>> before;
        // A copy costs a whole image, so it is skipped when there is neither a mask to fade by nor
        // a control that could stop the work.
        if (mask || progress::here().control) before.emplace(detail::copy_of(image.pixels));
        Result r = self->run(image, params, mask);
        if (progress::stop_requested()) return put_back(image, before->view());
        if (r && *r && mask) blend_by_selection(image.pixels, before->view(), *mask);
        if (r && *r) dirty = true;
        return r;
    }

    // Serves three later steps: undoing a stopped run, fading by the mask and detecting a change.
    const detail::Scratch<std::uint8_t> before = detail::copy_of(image.pixels);
    if (const auto* op = std::get_if<WithParams>(&entry->run)) {
        (*op)(image, params);
    } else if (const auto* bare = std::get_if<WithoutParams>(&entry->run)) {
        (*bare)(image);
    } else if (const auto* named = std::get_if<WithId>(&entry->run)) {
        (*named)(image, id, params);
        dirty = true;  // these operations mark the layer on every call
    } else if (const auto* conversion = std::get_if<Conversion>(&entry->run)) {
        // Runs without the mask because the common blend below applies it; passing it here as well
        // would fade the edge twice.
        Result r = conversion->run(image, params, std::nullopt);
        if (progress::stop_requested()) return put_back(image, before.view());
        if (!r) return r;
    }
    if (progress::stop_requested()) return put_back(image, before.view());

    if (mask) blend_by_selection(image.pixels, before.view(), *mask);
    // Compared after the blend, so a change lying wholly outside the selection counts as none. The
    // size test comes first because memcmp needs both buffers to be before.size() bytes long.
    const bool changed = image.pixels.size() != before.size() ||
                         (!before.view().empty() && std::memcmp(image.pixels.data(), before.data(), before.size()) != 0);
    if (changed) dirty = true;
    return changed;
}

// An error ends in the log, and dirty is raised whatever the outcome.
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
