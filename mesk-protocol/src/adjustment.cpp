/*
 * Holds the special members and equality of the adjustment variant, builds the errors for refused
 * values and checks an adjustment's values. The validating function finds which kind it was given,
 * runs the checks for that kind and stops at the first fault. The caller gets either that fault or
 * the adjustment, in which brightness and contrast may have been clamped. Kinds without a check
 * pass through unchanged.
 */
#include "mesk/protocol/adjustment.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

namespace mesk::protocol {

// The moves below are declared noexcept, so an alternative whose move could throw would end the
// program; this turns that into a compile error.
static_assert(std::is_nothrow_move_constructible_v<Adjustment::variant> &&
              std::is_nothrow_move_assignable_v<Adjustment::variant>);

Adjustment::Adjustment(const Adjustment&) = default;
Adjustment::Adjustment(Adjustment&&) noexcept = default;
Adjustment& Adjustment::operator=(const Adjustment&) = default;
Adjustment& Adjustment::operator=(Adjustment&&) noexcept = default;
Adjustment::~Adjustment() = default;

// The casts reach std::variant's comparison; comparing the objects directly would call this
// operator again without end.
bool Adjustment::operator==(const Adjustment& o) const {
    return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
}

AdjustmentError AdjustmentError::lut_length(std::string channel, std::uint64_t count) {
    AdjustmentError e;
    e.kind = Kind::LutLength;
    e.name = std::move(channel);
    e.count = count;
    return e;
}

AdjustmentError AdjustmentError::out_of_range(std::string name, std::int32_t value, std::int32_t lower,
                                              std::int32_t upper) {
    AdjustmentError e;
    e.kind = Kind::OutOfRange;
    e.name = std::move(name);
    e.value = value;
    e.lower = lower;
    e.upper = upper;
    return e;
}

AdjustmentError AdjustmentError::not_finite(std::string name) {
    AdjustmentError e;
    e.kind = Kind::NotFinite;
    e.name = std::move(name);
    return e;
}

// Reads just the fields that the factory for this kind has filled. For example, hue 200 gives
// "adjustment hue value 200 is outside -180..=180".
std::string AdjustmentError::message() const {
    switch (kind) {
        case Kind::LutLength: return fmt::format("adjustment {} LUT has {} entries; expected 256", name, count);
        case Kind::OutOfRange:
            return fmt::format("adjustment {} value {} is outside {}..={}", name, value, lower, upper);
        case Kind::NotFinite: return fmt::format("adjustment {} must be finite", name);
    }
    return {};
}

namespace {

// Stops at the first wrong table in the order red, green, blue: with 255 green and 0 blue entries,
// the error names green and 255.
template <class Tables>
std::optional<AdjustmentError> check_luts(const Tables& t) {
    const std::pair<const char*, std::size_t> sizes[] = {
        {"red", t.lut_r.size()}, {"green", t.lut_g.size()}, {"blue", t.lut_b.size()}};
    for (const auto& [channel, n] : sizes)
        if (n != 256) return AdjustmentError::lut_length(channel, n);
    return std::nullopt;
}

// Both limits are allowed: for hue, 180 passes and 181 is refused.
std::optional<AdjustmentError> check_range(const char* name, std::int32_t v, std::int32_t lo, std::int32_t hi) {
    if (v < lo || v > hi) return AdjustmentError::out_of_range(name, v, lo, hi);
    return std::nullopt;
}

}  // namespace

std::expected<Adjustment, AdjustmentError> Adjustment::validate(Adjustment adj) {
    std::optional<AdjustmentError> fault;
    if (auto* c = std::get_if<adjustment::Curves>(&adj)) {
        fault = check_luts(*c);
    } else if (auto* g = std::get_if<adjustment::GradientMap>(&adj)) {
        fault = check_luts(*g);
    } else if (auto* h = std::get_if<adjustment::HueSaturation>(&adj)) {
        fault = check_range("hue", h->hue, -180, 180);
        if (!fault) fault = check_range("saturation", h->saturation, -100, 100);
        if (!fault) fault = check_range("lightness", h->lightness, -100, 100);
    } else if (auto* b = std::get_if<adjustment::BrightnessContrast>(&adj)) {
        // Finiteness is tested before clamping, because std::clamp would let a NaN through and
        // turn an infinity into a plain 100 or -100. A finite value out of range is no error here,
        // unlike for hue: brightness 250 becomes 100.
        if (!std::isfinite(b->brightness)) {
            fault = AdjustmentError::not_finite("brightness");
        } else if (!std::isfinite(b->contrast)) {
            fault = AdjustmentError::not_finite("contrast");
        } else {
            b->brightness = std::clamp(b->brightness, -100.0f, 100.0f);
            b->contrast = std::clamp(b->contrast, -100.0f, 100.0f);
        }
    }
    if (fault) return std::unexpected(std::move(*fault));
    return adj;
}

}  // namespace mesk::protocol
