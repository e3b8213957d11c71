/*
 * Turns a layer's adjustment into the configuration document of the matching Krita filter, in the
 * form parse_filter_config reads back. write_filter_config picks the filter by the adjustment's
 * type, checks lengths and ranges, and passes named values to write_params_xml, with tables turned
 * into curve or gradient text on the way. The brightness_contrast_table defined here is not called
 * when writing: the reader uses it to verify the scalars it recovers from a stored table.
 */
#include "mesk/kra/adjustments.hpp"

#include "mesk/composite/adjustment.hpp"
#include "mesk/kra/xml_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/number_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mesk::kra::kra_adjustments {

using namespace protocol::adjustment;

namespace {

// Nine decimals are enough for a byte to survive the round trip: 1 / 255 is written as
// 0.003921569, which times 255 is 1.000000095 and rounds back to 1.
std::string unit_real(double v) { return fmt::format("{:.9f}", v); }

std::array<std::uint8_t, 256> identity_table() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

std::string lut_length_error(std::string_view what, const std::vector<std::uint8_t>& r,
                             const std::vector<std::uint8_t>& g, const std::vector<std::uint8_t>& b) {
    return fmt::format("{} requires exactly 256 entries in every LUT (got {}, {}, {})", what, r.size(), g.size(),
                       b.size());
}

// Writes one stop per level, so read_gradient_map recovers the same bytes. It depends on this
// shape: a stop with separate start and end tags around a self-closing RGB.
std::string gradient_text(const GradientMap& m) {
    std::string s = "<gradient type=\"stop\" name=\"MESK\">";
    for (int i = 0; i < 256; ++i) {
        s += fmt::format(
            "<stop offset=\"{}\" bitdepth=\"U8\" alpha=\"1\" stoptype=\"0\"><RGB r=\"{}\" g=\"{}\" b=\"{}\"/></stop>",
            unit_real(i / 255.0), unit_real(m.lut_r[i] / 255.0), unit_real(m.lut_g[i] / 255.0),
            unit_real(m.lut_b[i] / 255.0));
    }
    s += "</gradient>";
    return s;
}

}  // namespace

// The x values assume 256 entries, the last falling at 1; a longer table would produce points that
// parse_curve_points refuses. A point takes 24 characters, two numbers of 11 and two separators,
// hence the reserve.
std::string write_curve_points(std::span<const std::uint8_t> table) {
    std::string s;
    s.reserve(table.size() * 24);
    for (std::size_t i = 0; i < table.size(); ++i) {
        s += unit_real(static_cast<double>(i) / 255.0);
        s += ',';
        s += unit_real(table[i] / 255.0);
        s += ';';
    }
    return s;
}

std::string write_params_xml(std::int32_t version, ParamList params) {
    std::string s = fmt::format("<!DOCTYPE params><params version=\"{}\">", version);
    for (auto& [name, value] : params) {
        if (name == "gradientXML") {
            // The gradient is XML itself and goes in unescaped, so it must not contain the
            // sequence that ends a CDATA section. gradient_text emits only fixed tags and numbers.
            s += fmt::format("<param type=\"string\" name=\"{}\"><![CDATA[{}]]></param>", name, value);
        } else {
            s += fmt::format("<param name=\"{}\">{}</param>", name, xml_escape(value));
        }
    }
    s += "</params>";
    return s;
}

// Scales levels around middle grey by a slope of 1 + k and shifts them by the brightness. With B =
// 0 and C = -50, k is -0.5 and o is 0.25, so level 0 becomes 64 and level 255 becomes 191. The
// reader compares this output byte for byte, so a change in the arithmetic or its precision
// changes which stored tables it accepts.
std::array<std::uint8_t, 256> brightness_contrast_table(float B, float C) {
    float k = C / 100.0f;
    // The 0.01 keeps the angle short of a quarter turn, where the tangent has no finite value; at
    // C = 100 the slope 1 + k is about 101.
    if (k > 0.0f) k = std::tan(k * 1.5707964f - 0.01f);
    const float b = B / 255.0f;
    const float o = (b * k + b) + k * -0.5f;
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const float x = static_cast<float>(i) / 255.0f;
        float y = (k * x + x) + o;
        y = std::clamp(y, 0.0f, 1.0f);
        float v = std::round(y * 255.0f);
        v = std::clamp(v, 0.0f, 255.0f);
        t[i] = static_cast<std::uint8_t>(v);
    }
    return t;
}

// A layer without an adjustment gives an empty optional, which is not an error.
std::expected<std::optional<KraFilterConfig>, std::string> write_filter_config(const protocol::Layer& layer) {
    if (!layer.adjustment) return std::optional<KraFilterConfig>{};
    return std::visit(
        [](const auto& a) -> std::expected<std::optional<KraFilterConfig>, std::string> {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Curves>) {
                if (a.lut_r.size() != 256 || a.lut_g.size() != 256 || a.lut_b.size() != 256)
                    return std::unexpected(lut_length_error("KRA Curves", a.lut_r, a.lut_g, a.lut_b));
                const auto id = identity_table();
                // The order follows the reader's layout for 8 transfers: composite, red, green,
                // blue, then four that it requires to be identity.
                const std::span<const std::uint8_t> tables[8] = {id, a.lut_r, a.lut_g, a.lut_b, id, id, id, id};
                ParamList p{{"nTransfers", "8"}};
                for (int n = 0; n < 8; ++n) p.emplace_back(fmt::format("curve{}", n), write_curve_points(tables[n]));
                return KraFilterConfig{write_params_xml(1, std::move(p)), "perchannel", 1};
            } else if constexpr (std::is_same_v<T, GradientMap>) {
                if (a.lut_r.size() != 256 || a.lut_g.size() != 256 || a.lut_b.size() != 256)
                    return std::unexpected(lut_length_error("KRA Gradient Map", a.lut_r, a.lut_g, a.lut_b));
                ParamList p{{"gradientXML", gradient_text(a)}, {"colorMode", "0"}};
                return KraFilterConfig{write_params_xml(2, std::move(p)), "gradientmap", 2};
            } else if constexpr (std::is_same_v<T, HueSaturation>) {
                if (a.hue < -180 || a.hue > 180 || a.saturation < -100 || a.saturation > 100 || a.lightness < -100 ||
                    a.lightness > 100)
                    return std::unexpected(std::string(
                        "KRA Hue/Saturation values must be hue -180..=180 and saturation/lightness -100..=100"));
                ParamList p{{"h", std::to_string(a.hue)}, {"s", std::to_string(a.saturation)},
                            {"v", std::to_string(a.lightness)}, {"type", "1"}, {"colorize", "false"},
                            {"compatibilityMode", "false"}};
                return KraFilterConfig{write_params_xml(0, std::move(p)), "hsvadjustment", 0};
            } else {
                if (!std::isfinite(a.brightness) || !std::isfinite(a.contrast))
                    return std::unexpected(std::string("KRA Brightness/Contrast values must be finite"));
                // The table the editor draws, as the one curve Krita reads
                // ("curve0"): over greys Krita draws it on the stored levels,
                // so the curve takes a point at every level. Our own values
                // ride along for a lossless read.
                const auto t = composite::brightness_contrast_table(a.brightness, a.contrast);
                ParamList p{{"nTransfers", "1"}, {"curve0", write_curve_points(t)},
                            {"meskBrightness", number_text::format_f32_plain(a.brightness)},
                            {"meskContrast", number_text::format_f32_plain(a.contrast)}};
                return KraFilterConfig{write_params_xml(1, std::move(p)), "brightnesscontrast", 1};
            }
        },
        static_cast<const protocol::Adjustment::variant&>(*layer.adjustment));
}

}  // namespace mesk::kra::kra_adjustments
