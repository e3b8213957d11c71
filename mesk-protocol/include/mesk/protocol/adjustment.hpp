#pragma once
// The adjustment an adjustment layer applies to what lies below it.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

namespace mesk::protocol {

namespace adjustment {

struct Curves {
    std::vector<std::uint8_t> lut_r{};
    std::vector<std::uint8_t> lut_g{};
    std::vector<std::uint8_t> lut_b{};
    bool operator==(const Curves&) const = default;
};

struct GradientMap {
    std::vector<std::uint8_t> lut_r{};
    std::vector<std::uint8_t> lut_g{};
    std::vector<std::uint8_t> lut_b{};
    bool operator==(const GradientMap&) const = default;
};

struct HueSaturation {
    std::int32_t hue = 0;         // -180..=180
    std::int32_t saturation = 0;  // -100..=100
    std::int32_t lightness = 0;   // -100..=100
    bool operator==(const HueSaturation&) const = default;
};

struct BrightnessContrast {
    float brightness = 0.0f;  // -100..=100
    float contrast = 0.0f;    // -100..=100
    bool operator==(const BrightnessContrast&) const = default;
};

}  // namespace adjustment

struct AdjustmentError {
    enum class Kind : std::uint8_t { LutLength, OutOfRange, NotFinite };
    Kind kind = Kind::LutLength;
    std::string name{};          // channel ("red", "green", "blue") or value name ("hue", ...)
    std::uint64_t count = 0;   // LutLength: the actual entry count
    std::int32_t value = 0;    // OutOfRange: the offending value and its bounds
    std::int32_t lower = 0;
    std::int32_t upper = 0;

    static AdjustmentError lut_length(std::string channel, std::uint64_t count);
    static AdjustmentError out_of_range(std::string name, std::int32_t value, std::int32_t lower, std::int32_t upper);
    static AdjustmentError not_finite(std::string name);

    // The user-visible text, e.g. "adjustment red LUT has 255 entries; expected 256".
    std::string message() const;
    bool operator==(const AdjustmentError&) const = default;
};

// Variant order is the stored numbering: 0 Curves, 1 GradientMap, 2 HueSaturation, 3 BrightnessContrast.
struct Adjustment
    : std::variant<adjustment::Curves, adjustment::GradientMap, adjustment::HueSaturation,
                   adjustment::BrightnessContrast> {
    using variant::variant;
    using variant::operator=;
    Adjustment() = default;
    // Copying, moving, comparing and freeing walk every alternative; they are
    // compiled once, in the library, rather than in every file that keeps one.
    Adjustment(const Adjustment&);
    Adjustment(Adjustment&&) noexcept;
    Adjustment& operator=(const Adjustment&);
    Adjustment& operator=(Adjustment&&) noexcept;
    ~Adjustment();

    // Checks an adjustment before it is stored in a layer: tables must hold 256
    // entries, hue/saturation/lightness lie in range, brightness and contrast are
    // finite (and are then clamped to -100..=100 rather than rejected).
    static std::expected<Adjustment, AdjustmentError> validate(Adjustment adj);

    bool operator==(const Adjustment& o) const;
};

}  // namespace mesk::protocol
