/*
 * Checks the validation of adjustments, which either hands back a usable value or an error naming
 * one fault. The cases cover the length of lookup tables, integer ranges and finite floats.
 * Together they fix a distinction: an out-of-range hue, saturation or lightness is refused, while
 * a finite brightness or contrast beyond its limit is pulled back to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesk/protocol/adjustment.hpp"

using namespace mesk::protocol;

namespace {

// Only the length matters to these cases, so the entries share one arbitrary value.
std::vector<std::uint8_t> lut(std::size_t n) { return std::vector<std::uint8_t>(n, 7); }

}  // namespace

TEST(Adjustment, RejectsTheFirstFaultWithItsText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Adjustment adj;
        std::string text;
    };
    // Several rows hold two faults to fix the order of the checks: a saturation of 101 is reported
    // before a lightness of -101, and brightness before contrast.
    const Case cases[] = {
        {adjustment::Curves{lut(255), lut(256), lut(256)}, "adjustment red LUT has 255 entries; expected 256"},
        {adjustment::Curves{lut(256), lut(256), lut(300)}, "adjustment blue LUT has 300 entries; expected 256"},
        {adjustment::GradientMap{lut(256), lut(0), lut(3)}, "adjustment green LUT has 0 entries; expected 256"},
        {adjustment::HueSaturation{200, 0, 0}, "adjustment hue value 200 is outside -180..=180"},
        {adjustment::HueSaturation{0, 101, -101}, "adjustment saturation value 101 is outside -100..=100"},
        {adjustment::HueSaturation{-180, 100, -101}, "adjustment lightness value -101 is outside -100..=100"},
        {adjustment::BrightnessContrast{500.0f, nan}, "adjustment contrast must be finite"},
        {adjustment::BrightnessContrast{inf, nan}, "adjustment brightness must be finite"},
        {adjustment::BrightnessContrast{-inf, 0.0f}, "adjustment brightness must be finite"},
    };
    for (const auto& c : cases) {
        auto r = Adjustment::validate(c.adj);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error().message(), c.text);
    }
}

TEST(Adjustment, ErrorCarriesItsValues) {
    auto r = Adjustment::validate(adjustment::HueSaturation{200, 0, 0});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), AdjustmentError::out_of_range("hue", 200, -180, 180));
    // A table of the wrong length carries its name and its actual count, so callers need not parse
    // the message.
    auto l = Adjustment::validate(adjustment::Curves{lut(255), lut(256), lut(256)});
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().kind, AdjustmentError::Kind::LutLength);
    EXPECT_EQ(l.error().name, "red");
    EXPECT_EQ(l.error().count, 255u);
}

TEST(Adjustment, ValidValuesPassAndBrightnessContrastIsClamped) {
    // The hue, saturation, lightness, brightness and contrast values sit on their limits, which
    // are inclusive, and must come back unchanged.
    const Adjustment ok[] = {
        adjustment::Curves{lut(256), lut(256), lut(256)},
        adjustment::GradientMap{lut(256), lut(256), lut(256)},
        adjustment::HueSaturation{-180, 100, -100},
        adjustment::HueSaturation{180, -100, 100},
        adjustment::BrightnessContrast{-100.0f, 100.0f},
    };
    for (const auto& a : ok) {
        auto r = Adjustment::validate(a);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, a);
    }
    // Each field is clamped by itself: 250 becomes 100 while -3.5 is left alone.
    auto r = Adjustment::validate(adjustment::BrightnessContrast{250.0f, -3.5f});
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<adjustment::BrightnessContrast>(*r), (adjustment::BrightnessContrast{100.0f, -3.5f}));
    r = Adjustment::validate(adjustment::BrightnessContrast{-1e30f, 1e30f});
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<adjustment::BrightnessContrast>(*r), (adjustment::BrightnessContrast{-100.0f, 100.0f}));
}
