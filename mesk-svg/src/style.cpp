/*
 * Turns two kinds of attribute text into values: colours into an Rgb, and transform lists into one
 * combined Transform. A colour is tried as hex digits, then as an rgb() form read through a
 * Scanner, then as a keyword in the sorted table. A transform list is read call by call and folded
 * into an accumulator. Trouble is reported differently: an unreadable colour gives nullopt, while
 * an unreadable transform list gives a default Transform, the same as an empty list.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesk/svg/parse.hpp"
#include "mesk/support/text.hpp"
#include "scan.hpp"

namespace mesk::svg {
namespace {

// The colour is packed as 0xRRGGBB and split by shifting in parse_color. Names must be in lower
// case, since the text is lowered before the lookup.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// The CSS colour keywords, sorted by name for a binary search.
constexpr NamedColor kNamed[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead},
    {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb},
    {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399},
    {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3},
    {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};

// Gives 0 to 15 for either letter case and -1 for other characters; the caller tests the sign
// before using the value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamps before the cast because converting a float outside the range of uint8_t is undefined. So
// 300 becomes 255, -5 becomes 0, and 127.5 rounds away from zero to 128.
std::uint8_t to_channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::optional<Rgb> parse_color(std::string_view text) {
    const std::string_view t = mesk::text::trim(text);
    if (t.empty()) return std::nullopt;
    if (t[0] == '#') {
        const std::string_view h = t.substr(1);
        // Only three or six digits pass, which also keeps the loop inside the six slots of v.
        if (h.size() != 3 && h.size() != 6) return std::nullopt;
        int v[6];
        for (std::size_t i = 0; i < h.size(); ++i)
            if ((v[i] = hex_digit(h[i])) < 0) return std::nullopt;
        // A single digit stands for a doubled pair: 8 means 0x88, and 8 * 16 + 8 is 8 * 17 = 136,
        // so #f80 gives 255, 136, 0.
        if (h.size() == 3) return Rgb{static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
                                      static_cast<std::uint8_t>(v[2] * 17)};
        return Rgb{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                   static_cast<std::uint8_t>(v[4] * 16 + v[5])};
    }
    const std::string lower = mesk::text::ascii_lower(t);
    if (lower.starts_with("rgb(") || lower.starts_with("rgba(")) {
        detail::Scanner sc{lower, lower.find('(') + 1};
        float ch[3];
        for (int k = 0; k < 3; ++k) {
            auto v = sc.number();
            if (!v) return std::nullopt;
            sc.skip_space();
            // The percent sign is tested per channel, so plain and percent values may be mixed.
            // 100% is 255, hence 2.55 per percent; 50% gives 127.5, which to_channel rounds to
            // 128.
            if (sc.peek() == '%') {
                ++sc.i;
                *v = *v * 2.55f;
            }
            ch[k] = *v;
            sc.skip_separator();
        }
        return Rgb{to_channel(ch[0]), to_channel(ch[1]), to_channel(ch[2])};
    }
    // Finds the first name not less than the text, which need not be a match: notacolour lands on
    // oldlace, and the equality test below rejects it.
    const auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), lower,
                                     [](const NamedColor& a, const std::string& b) { return a.name < b; });
    if (it == std::end(kNamed) || it->name != lower) return std::nullopt;
    // The casts keep the low eight bits: 0x6495ed shifted by 8 is 0x6495, which leaves 0x95 = 149
    // for green.
    return Rgb{static_cast<std::uint8_t>(it->rgb >> 16), static_cast<std::uint8_t>(it->rgb >> 8),
               static_cast<std::uint8_t>(it->rgb)};
}

// Reads the calls from left to right and returns their product. One bad call discards the good
// ones before it too: translate(5) bogus(1) gives the default Transform, not the translation.
Transform parse_transform(std::string_view text) {
    detail::Scanner sc{text};
    Transform acc{};
    while (true) {
        sc.skip_separator();
        if (sc.done()) return acc;
        // Names are compared in their exact case further down, so skewx counts as unknown.
        const std::size_t name_start = sc.i;
        while (!sc.done() && std::isalpha(static_cast<unsigned char>(sc.peek()))) ++sc.i;
        const std::string_view name = text.substr(name_start, sc.i - name_start);
        sc.skip_space();
        if (sc.peek() != '(') return {};
        ++sc.i;
        float a[6];
        int n = 0;
        // Stops at six arguments, the size of a. A seventh number is left standing where the
        // closing parenthesis is expected, and the list is refused.
        while (n < 6) {
            auto v = sc.number();
            if (!v) break;
            a[n++] = *v;
            sc.skip_separator();
        }
        sc.skip_space();
        if (sc.peek() != ')') return {};
        ++sc.i;
        Transform t{};
        const float deg = std::numbers::pi_v<float> / 180.0f;
        if (name == "matrix" && n == 6) {
            t = {a[0], a[1], a[2], a[3], a[4], a[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            t.tx = a[0];
            t.ty = n == 2 ? a[1] : 0.0f;
        } else if (name == "scale" && (n == 1 || n == 2)) {
            // A single factor scales both axes, whereas a single translate offset leaves y at 0.
            t.sx = a[0];
            t.sy = n == 2 ? a[1] : a[0];
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            const float c = std::cos(a[0] * deg), s = std::sin(a[0] * deg);
            const Transform r{c, s, -s, c, 0.0f, 0.0f};
            if (n == 3) {
                const Transform to{1, 0, 0, 1, a[1], a[2]};
                const Transform back{1, 0, 0, 1, -a[1], -a[2]};
                // The innermost step acts on the point first: bring the centre to the origin,
                // turn, move back. With rotate(90 5 5) the point (10, 5) goes to (5, 0), then (0,
                // 5), then (5, 10).
                t = to.then_inner(r).then_inner(back);
            } else {
                t = r;
            }
        } else if (name == "skewX" && n == 1) {
            t.kx = std::tan(a[0] * deg);
        } else if (name == "skewY" && n == 1) {
            t.ky = std::tan(a[0] * deg);
        } else {
            return {};
        }
        // Later calls go on the inside, so the last one written acts on the point first:
        // translate(10) scale(2) takes x = 1 to 12.
        acc = acc.then_inner(t);
    }
}

}  // namespace mesk::svg
