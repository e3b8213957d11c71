/*
 * Turns the XML configuration of a Krita filter into one of the protocol's adjustments, or into an
 * error text when it asks for something those adjustments cannot hold. parse_filter_config
 * flattens the document into a map of parameter texts and a version, checks the filter name and
 * version against a table, and hands the map to that filter's reader. Curve text passes through
 * parse_curve_points, then CurveSpline, then curve_table, and ends as 256 bytes. The points must
 * be validated before a spline is built from them, because the spline checks nothing itself.
 */
#include "mesk/kra/adjustments.hpp"

#include "mesk/kra/xml_reader.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mesk::kra::kra_adjustments {

using namespace protocol::adjustment;
using protocol::Adjustment;

namespace {

std::string missing(std::string_view name) { return fmt::format("KRA filter configuration is missing '{}'", name); }

// Parses the whole string or gives nullopt: an empty string, trailing characters and a value
// beyond 32 bits all fail. std::from_chars takes a leading minus but no plus, so one plus is
// stripped by hand.
std::optional<std::int32_t> parse_i32(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this check "+-5" would lose its plus and then be read as -5.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

template <typename T>
std::optional<T> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '-') return std::nullopt;
    T v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::expected<bool, std::string> parse_bool(std::string_view s) {
    const std::string lower = text::ascii_lower(s);
    if (lower == "0" || lower == "false") return false;
    if (lower == "1" || lower == "true") return true;
    return std::unexpected(fmt::format("Invalid KRA boolean value '{}'", s));
}

std::string_view param_or(const ParamMap& params, std::string_view name, std::string_view fallback) {
    auto it = params.find(name);
    return it == params.end() ? fallback : std::string_view(it->second);
}

// Halves round away from zero, so 127.5 gives 128. The clamp has to come before the cast, since
// converting a double outside the byte range is undefined.
std::uint8_t round_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

struct ParsedDoc {
    ParamMap params;
    std::int32_t version = 0;
};

// Collects the text between param start and end tags under the parameter's name. A self-closing
// param arrives as an Empty event and is not recorded, so a later lookup finds it missing, while
// an opened and closed pair with nothing inside records an empty string. The version stays 0 when
// no params start tag carries one.
std::expected<ParsedDoc, std::string> read_params(std::string_view document) {
    XmlReader reader(document);
    ParsedDoc doc;
    std::optional<std::string> open;
    std::string value;
    for (;;) {
        auto ev = reader.next();
        if (!ev) {
            if (reader.last_error_was_attribute()) return std::unexpected(ev.error());
            return std::unexpected(fmt::format("Malformed KRA filter configuration: {}", ev.error()));
        }
        switch (ev->kind) {
            case XmlEvent::Kind::Start:
                if (ev->name == "param") {
                    if (open) return std::unexpected(std::string("Malformed nested KRA filter parameter"));
                    const XmlAttribute* name = find_attribute(ev->attributes, "name");
                    if (!name) return std::unexpected(std::string("KRA filter parameter is missing its name"));
                    open = std::string(name->raw_value);
                    value.clear();
                } else if (ev->name == "params") {
                    if (const XmlAttribute* v = find_attribute(ev->attributes, "version")) {
                        auto parsed = parse_i32(v->raw_value);
                        if (!parsed) return std::unexpected(std::string("Invalid KRA filter configuration version"));
                        doc.version = *parsed;
                    }
                }
                break;
            case XmlEvent::Kind::End:
                if (ev->name == "param") {
                    if (!open) return std::unexpected(std::string("Malformed KRA filter parameter end tag"));
                    // A name that occurs twice keeps its last value.
                    doc.params[*open] = value;
                    open.reset();
                }
                break;
            case XmlEvent::Kind::Text:
            case XmlEvent::Kind::CData:
                // Pieces of one parameter are joined in order. Plain text arrives trimmed with its
                // entities resolved, while CDATA arrives as written, which is how an embedded
                // gradient document survives to be parsed again.
                if (open) value += ev->text;
                break;
            case XmlEvent::Kind::Eof:
                if (open) return std::unexpected(std::string("Unclosed KRA filter parameter"));
                return doc;
            default: break;
        }
    }
}

// type and colorize may be absent and then mean the plain mode, but h, s and v have no defaults.
// Values out of range are refused, not clamped; write_filter_config enforces the same ranges.
std::expected<Adjustment, std::string> read_hsv(const ParamMap& params) {
    const auto type = param_or(params, "type", "1");
    if (type != "1") return std::unexpected(std::string("Only non-colorized Krita HSL adjustment mode is supported"));
    auto colorize = parse_bool(param_or(params, "colorize", "false"));
    if (!colorize) return std::unexpected(colorize.error());
    if (*colorize) return std::unexpected(std::string("Only non-colorized Krita HSL adjustment mode is supported"));
    std::int32_t v[3];
    const char* names[3] = {"h", "s", "v"};
    for (int i = 0; i < 3; ++i) {
        auto it = params.find(names[i]);
        if (it == params.end()) return std::unexpected(missing(names[i]));
        auto parsed = parse_i32(it->second);
        if (!parsed) return std::unexpected(fmt::format("Invalid KRA integer parameter '{}'", names[i]));
        v[i] = *parsed;
    }
    if (v[0] < -180 || v[0] > 180 || v[1] < -100 || v[1] > 100 || v[2] < -100 || v[2] > 100)
        return std::unexpected(std::string("KRA HSL adjustment values are outside supported ranges"));
    return Adjustment(HueSaturation{v[0], v[1], v[2]});
}

// Tries three stored forms in turn: the exact scalars, a single curve, and a sampled table from
// which the scalars are worked out. The order matters, because write_filter_config stores the
// scalars beside curve0, and taking the curve first would turn the layer into Curves. If only one
// of the two scalars is present, it is ignored and the next form is tried.
std::expected<Adjustment, std::string> read_brightness_contrast(const ParamMap& params) {
    auto b_it = params.find("meskBrightness");
    auto c_it = params.find("meskContrast");
    if (b_it != params.end() && c_it != params.end()) {
        float vals[2];
        const std::pair<std::string_view, const std::string*> items[2] = {{"meskBrightness", &b_it->second},
                                                                           {"meskContrast", &c_it->second}};
        for (int i = 0; i < 2; ++i) {
            auto v = number_text::parse_f32(*items[i].second);
            if (!v) return std::unexpected(fmt::format("Invalid KRA float parameter '{}'", items[i].first));
            if (!std::isfinite(*v)) return std::unexpected(fmt::format("KRA float parameter '{}' is not finite", items[i].first));
            vals[i] = *v;
        }
        return Adjustment(BrightnessContrast{vals[0], vals[1]});
    }
    if (auto c = params.find("curve0"); c != params.end()) {
        // Krita's own form: one curve, which Krita draws on the stored levels
        // of a grey. Over greys it is the table of every channel; no pair of
        // our scalars need draw it.
        auto pts = parse_curve_points(c->second);
        if (!pts) return std::unexpected(pts.error());
        const auto t = curve_table(*pts);
        const std::vector<std::uint8_t> table(t.begin(), t.end());
        return Adjustment(Curves{table, table, table});
    }
    // Earlier files of ours: the table of every channel, 16 bits a sample.
    auto t_it = params.find("transfer");
    if (t_it == params.end()) return std::unexpected(missing("transfer"));
    std::vector<std::uint8_t> t;
    std::string_view rest = t_it->second;
    for (;;) {
        const auto comma = rest.find(',');
        const std::string_view piece = text::trim(rest.substr(0, comma));
        if (!piece.empty()) {
            auto v = parse_unsigned<std::uint16_t>(piece);
            if (!v) return std::unexpected(std::string("Malformed KRA Brightness/Contrast transfer"));
            // 65535 is 255 * 257, so dividing by 257 brings 16 bits down to 8, and the added 128
            // rounds to the nearest: 128 gives 0, 129 gives 1, 65535 gives 255.
            t.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(*v) + 128) / 257));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (t.size() != 256)
        return std::unexpected(fmt::format("KRA Brightness/Contrast transfer requires 256 samples, got {}", t.size()));
    // Sums for a least-squares line t = m * i + q through the samples. Samples of 0 and 255 are
    // left out because they may have been clamped there, which would pull the slope off.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < 256; ++i) {
        if (t[i] == 0 || t[i] == 255) continue;
        n += 1;
        sx += i;
        sy += t[i];
        sxx += static_cast<double>(i) * i;
        sxy += static_cast<double>(i) * t[i];
    }
    if (n < 2) return std::unexpected(std::string("KRA Brightness/Contrast transfer is too clipped to recover losslessly"));
    const double d = sxx * n - sx * sx;
    // Undoes brightness_contrast_table, whose output before clamping and rounding is (1 + k) * i +
    // 255 * (b * (1 + k) - 0.5 * k). The slope gives k, called a here, and the offset q then gives
    // b. An identity table fits m = 1 and q = 0, so a, b and c all come out as 0.
    const double m = (sxy * n - sx * sy) / d;
    const double a = m - 1.0;
    const double s = 1.0 + a;
    // Contrast -100 gives slope zero and 128 at every level whatever the brightness was, so b
    // cannot be recovered and would divide by zero.
    if (std::abs(s) < std::numeric_limits<double>::epsilon())
        return std::unexpected(std::string("KRA Brightness/Contrast transfer is not invertible"));
    const double q = (sy - sx * m) / n;
    // A positive a can only have come through the tangent in brightness_contrast_table, so atan
    // and the same 0.01 shift take it back.
    const double c = a <= 0 ? a : (std::atan(a) + 0.01) / 1.5707963267948966;
    const double b = (q / 255.0 + 0.5 * a) / s;
    const float brightness = static_cast<float>(b * 255.0);
    const float contrast = static_cast<float>(c * 100.0);
    // The fit counts only if it reproduces all 256 samples. Without this comparison an arbitrary
    // curve would be silently replaced by the straight line nearest to it.
    const auto regenerated = brightness_contrast_table(brightness, contrast);
    if (!std::equal(regenerated.begin(), regenerated.end(), t.begin()))
        return std::unexpected(std::string(
            "KRA Brightness/Contrast transfer is an arbitrary curve and cannot be represented by MESK scalars"));
    return Adjustment(BrightnessContrast{brightness, contrast});
}

}  // namespace

std::expected<Adjustment, std::string> parse_filter_config(std::string_view filter_name, std::string_view document) {
    auto doc = read_params(document);
    if (!doc) return std::unexpected(doc.error());
    struct Entry { std::string_view name; std::int32_t version; };
    // These versions must stay equal to the ones write_filter_config emits, or the files it writes
    // can no longer be read.
    static constexpr Entry kFilters[] = {
        {"perchannel", 1}, {"brightnesscontrast", 1}, {"gradientmap", 2}, {"hsvadjustment", 0}, {"invert", 0}};
    const Entry* entry = nullptr;
    for (const auto& e : kFilters)
        if (e.name == filter_name) entry = &e;
    if (!entry) return std::unexpected(fmt::format("Unsupported KRA adjustment filter '{}'", filter_name));
    if (doc->version != entry->version)
        return std::unexpected(fmt::format("Unsupported KRA {} filter configuration version {} (expected {})",
                                           filter_name, doc->version, entry->version));
    if (filter_name == "perchannel") return read_perchannel(doc->params);
    if (filter_name == "brightnesscontrast") return read_brightness_contrast(doc->params);
    if (filter_name == "gradientmap") return read_gradient_map(doc->params);
    if (filter_name == "invert") {
        // Krita's Invert takes every colour channel to its opposite and keeps
        // the alpha, as a curve from white down to black on each channel does.
        std::vector<std::uint8_t> down(256);
        for (int i = 0; i < 256; ++i) down[i] = static_cast<std::uint8_t>(255 - i);
        return Adjustment(Curves{down, down, down});
    }
    // Only hsvadjustment gets this far. A filter added to the table needs its own branch above, or
    // it would be read as HSV.
    return read_hsv(doc->params);
}

// Takes points as "x,y;" with both values in 0 to 1 and scales them to 0 to 255:
// "0,0;0.5,0.25;1,1;" gives (0, 0), (127.5, 63.75) and (255, 255). Empty pieces are skipped, so
// the final semicolon is optional.
std::expected<std::vector<std::pair<double, double>>, std::string> parse_curve_points(std::string_view curve) {
    std::vector<std::pair<double, double>> points;
    std::string_view rest = curve;
    for (;;) {
        const auto semi = rest.find(';');
        const std::string_view piece = text::trim(rest.substr(0, semi));
        if (!piece.empty()) {
            const auto c1 = piece.find(',');
            const std::string_view first = text::trim(piece.substr(0, c1));
            auto x = number_text::parse_f64(first);
            if (!x) return std::unexpected(std::string("Malformed KRA curve input"));
            // This has to precede the next line: npos + 1 wraps to 0, and x would be read a second
            // time as y.
            if (c1 == std::string_view::npos) return std::unexpected(std::string("Malformed KRA curve point"));
            const std::string_view after = piece.substr(c1 + 1);
            const auto c2 = after.find(',');
            auto y = number_text::parse_f64(text::trim(after.substr(0, c2)));
            if (!y) return std::unexpected(std::string("Malformed KRA curve output"));
            if (c2 != std::string_view::npos || !std::isfinite(*x) || !std::isfinite(*y) || *x < 0 || *x > 1 ||
                *y < 0 || *y > 1)
                return std::unexpected(std::string("KRA curve point is outside normalized finite bounds"));
            points.emplace_back(255.0 * *x, 255.0 * *y);
        }
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    // CurveSpline divides by the distance between neighbouring x values, so equal or falling ones
    // must be stopped here.
    bool ordered = points.size() >= 2;
    for (std::size_t i = 1; ordered && i < points.size(); ++i) ordered = points[i].first > points[i - 1].first;
    if (!ordered) return std::unexpected(std::string("KRA curve requires at least two strictly ordered points"));
    return points;
}

CurveSpline::CurveSpline(std::span<const std::pair<double, double>> points) : pts_(points.begin(), points.end()) {
    const std::size_t n = pts_.size();
    const auto& pts = pts_;
    std::vector<double> u(n, 0.0);
    y2_.assign(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (pts[i].first - pts[i - 1].first) / (pts[i + 1].first - pts[i - 1].first);
        const double p = sig * y2_[i - 1] + 2.0;
        y2_[i] = (sig - 1.0) / p;
        u[i] = (6.0 * ((pts[i + 1].second - pts[i].second) / (pts[i + 1].first - pts[i].first) -
                       (pts[i].second - pts[i - 1].second) / (pts[i].first - pts[i - 1].first)) /
                    (pts[i + 1].first - pts[i - 1].first) -
                sig * u[i - 1]) /
               p;
    }
    if (n > 0) y2_[n - 1] = 0.0;
    for (std::size_t k = n >= 2 ? n - 1 : 0; k-- > 0;) y2_[k] = y2_[k] * y2_[k + 1] + u[k];
}

// Holds the end values outside the points instead of extrapolating, and returns X itself when
// there are no points. A and B weigh the two neighbours, and the cubic term bends the line between
// them: for (0, 0), (1, 1), (2, 0) at X = 0.5 the line gives 0.5, the bend adds 0.1875, and the
// result is 0.6875.
double CurveSpline::operator()(double X) const {
    const auto& pts = pts_;
    const std::size_t n = pts.size();
    if (n == 0) return X;
    if (X <= pts[0].first) return pts[0].second;
    if (X >= pts[n - 1].first) return pts[n - 1].second;
    // The returns above leave X strictly inside the points, so the search finds a segment and k +
    // 1 stays a valid index.
    std::size_t k = 0;
    while (k + 1 < n && !(pts[k].first <= X && X <= pts[k + 1].first)) ++k;
    const double h = pts[k + 1].first - pts[k].first;
    const double A = (pts[k + 1].first - X) / h;
    const double B = (X - pts[k].first) / h;
    return A * pts[k].second + B * pts[k + 1].second +
           ((A * A * A - A) * y2_[k] + (B * B * B - B) * y2_[k + 1]) * h * h / 6.0;
}

std::array<std::uint8_t, 256> curve_table(std::span<const std::pair<double, double>> pts) {
    const CurveSpline spline(pts);
    std::array<std::uint8_t, 256> out{};
    // Between points the spline can swing below 0 or above 255 even when no point does; round_byte
    // cuts that off.
    for (int j = 0; j < 256; ++j) out[j] = round_byte(spline(j));
    return out;
}

// The channel table is applied first and the composite to its result: if channel[10] is 20 and
// composite[20] is 35, out[10] is 35.
std::array<std::uint8_t, 256> compose_curves(std::span<const std::uint8_t, 256> channel,
                                             std::span<const std::uint8_t, 256> composite) {
    std::array<std::uint8_t, 256> out{};
    for (int i = 0; i < 256; ++i) out[i] = composite[channel[i]];
    return out;
}

// Converts every curve before looking at the layout, so a missing or malformed curve is reported
// ahead of an unsupported count. A count of zero reads nothing and is refused as an unsupported
// layout.
std::expected<Adjustment, std::string> read_perchannel(const ParamMap& params) {
    auto nt = params.find("nTransfers");
    if (nt == params.end()) return std::unexpected(missing("nTransfers"));
    auto n = parse_unsigned<std::uint64_t>(nt->second);
    if (!n) return std::unexpected(std::string("Invalid KRA perchannel nTransfers"));
    std::vector<std::array<std::uint8_t, 256>> tables;
    // A hostile count runs out of parameters long before it runs out of memory.
    for (std::uint64_t k = 0; k < *n; ++k) {
        const std::string name = fmt::format("curve{}", k);
        auto it = params.find(name);
        if (it == params.end()) return std::unexpected(missing(name));
        auto pts = parse_curve_points(it->second);
        if (!pts) return std::unexpected(pts.error());
        tables.push_back(curve_table(*pts));
    }
    if (*n == 1) {
        // One curve for every colour channel, as Krita saves a
        // Brightness/Contrast layer again.
        std::vector<std::uint8_t> all(tables[0].begin(), tables[0].end());
        return Adjustment(Curves{all, all, all});
    }
    std::array<std::uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<std::uint8_t>(i);
    std::size_t composite = 0, red = 0;
    std::vector<std::size_t> unedited;
    bool has_composite = false;
    // red is the index of the first of three consecutive colour tables. With 6 or 8 transfers a
    // composite curve comes before them. The tables in unedited have no place in Curves, so a
    // change in them is refused rather than dropped.
    switch (*n) {
        case 3: red = 0; break;
        case 4: red = 0; unedited = {3}; break;
        case 6: has_composite = true; composite = 0; red = 1; unedited = {4, 5}; break;
        case 8: has_composite = true; composite = 0; red = 1; unedited = {4, 5, 6, 7}; break;
        default: return std::unexpected(fmt::format("Unsupported KRA perchannel layout with {} transfers", *n));
    }
    for (std::size_t k : unedited)
        if (tables[k] != identity)
            return std::unexpected(fmt::format("Unsupported KRA perchannel edit in alpha/HSL virtual channel {}", k));
    const auto& comp = has_composite ? tables[composite] : identity;
    auto lut = [&](std::size_t k) {
        auto t = compose_curves(tables[k], comp);
        return std::vector<std::uint8_t>(t.begin(), t.end());
    };
    return Adjustment(Curves{lut(red), lut(red + 1), lut(red + 2)});
}

// Parses the document embedded in gradientXML and samples it into three tables. A stop's start tag
// sets the offset, the self-closing RGB element inside records a colour at it, and the end tag
// closes the scope. A stop without RGB adds nothing, and two RGB elements in one stop share an
// offset and so fail the order check.
std::expected<Adjustment, std::string> read_gradient_map(const ParamMap& params) {
    if (param_or(params, "colorMode", "0") != "0")
        return std::unexpected(std::string("Only Krita Gradient Map blend color mode is supported"));
    auto g = params.find("gradientXML");
    if (g == params.end()) return std::unexpected(missing("gradientXML"));
    struct Stop { double offset; std::uint8_t rgb[3]; };
    std::vector<Stop> stops;
    bool open = false;
    double open_offset = 0.0;
    XmlReader reader(g->second);
    auto unit = [](const std::vector<XmlAttribute>& attrs, std::string_view attr,
                   std::string_view what) -> std::expected<double, std::string> {
        const XmlAttribute* a = find_attribute(attrs, attr);
        if (!a) return std::unexpected(missing(attr));
        auto v = number_text::parse_f64(a->raw_value);
        if (!v) return std::unexpected(fmt::format("Invalid KRA {}", what));
        if (!std::isfinite(*v) || *v < 0 || *v > 1) return std::unexpected(fmt::format("KRA {} is outside 0..=1", what));
        return *v;
    };
    for (;;) {
        auto ev = reader.next();
        if (!ev) {
            if (reader.last_error_was_attribute()) return std::unexpected(ev.error());
            return std::unexpected(fmt::format("Malformed KRA embedded gradient: {}", ev.error()));
        }
        if (ev->kind == XmlEvent::Kind::Eof) break;
        if (ev->kind == XmlEvent::Kind::Start && ev->name == "stop") {
            const XmlAttribute* alpha = find_attribute(ev->attributes, "alpha");
            const XmlAttribute* type = find_attribute(ev->attributes, "stoptype");
            if ((alpha && alpha->raw_value != "1") || (type && type->raw_value != "0"))
                return std::unexpected(std::string("KRA Gradient Map alpha or variable stops are unsupported"));
            auto off = unit(ev->attributes, "offset", "gradient offset");
            if (!off) return std::unexpected(off.error());
            open = true;
            open_offset = *off;
        } else if (ev->kind == XmlEvent::Kind::End && ev->name == "stop") {
            open = false;
        } else if (ev->kind == XmlEvent::Kind::Empty && ev->name == "RGB") {
            if (!open) return std::unexpected(std::string("KRA Gradient Map RGB color has no stop"));
            Stop s{open_offset, {}};
            const std::pair<std::string_view, std::string_view> chans[3] = {{"r", "red"}, {"g", "green"}, {"b", "blue"}};
            for (int c = 0; c < 3; ++c) {
                auto v = unit(ev->attributes, chans[c].first, chans[c].second);
                if (!v) return std::unexpected(v.error());
                s.rgb[c] = round_byte(*v * 255.0);
            }
            stops.push_back(s);
        }
    }
    bool ordered = stops.size() >= 2;
    for (std::size_t i = 1; ordered && i < stops.size(); ++i) ordered = stops[i].offset > stops[i - 1].offset;
    if (!ordered) return std::unexpected(std::string("KRA Gradient Map requires at least two ordered RGB stops"));
    GradientMap out;
    out.lut_r.resize(256);
    out.lut_g.resize(256);
    out.lut_b.resize(256);
    // Levels outside the stops take the nearest end colour; the rest blend linearly. With red 0 at
    // offset 0.25 and 200 at 0.75, level 128 has t = 0.50196 and f = 0.50392, so red is 100.78 and
    // rounds to 101.
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        std::uint8_t rgb[3];
        if (t <= stops.front().offset) std::copy_n(stops.front().rgb, 3, rgb);
        else if (t >= stops.back().offset) std::copy_n(stops.back().rgb, 3, rgb);
        else {
            // t is strictly between the outer offsets here, so the search ends before k + 1 leaves
            // the vector, and strictly rising offsets keep the divisor above zero.
            std::size_t k = 0;
            while (!(stops[k].offset <= t && t <= stops[k + 1].offset)) ++k;
            const double f = (t - stops[k].offset) / (stops[k + 1].offset - stops[k].offset);
            for (int c = 0; c < 3; ++c) rgb[c] = round_byte(stops[k].rgb[c] + f * (stops[k + 1].rgb[c] - stops[k].rgb[c]));
        }
        out.lut_r[i] = rgb[0];
        out.lut_g[i] = rgb[1];
        out.lut_b[i] = rgb[2];
    }
    return Adjustment(std::move(out));
}

}  // namespace mesk::kra::kra_adjustments
