/*
 * Turns SVG bytes into a Document. parse_recording unpacks gzip, checks the encoding and the tag
 * count, lets pugixml build its tree, and works out the size and root transform. A Builder then
 * indexes ids and style rules before build_children and build_element walk the tree, passing style
 * and absolute transform down and appending nodes to the caller's Group. The Builder's running
 * counts also cover elements repeated by references. Errors return through std::expected, except
 * that readers without an error result leave the first one in error_ for the walk to pick up.
 */
#include "mesk/svg/parse.hpp"

#include <fmt/format.h>

#include <cmath>
#include <algorithm>
#include <new>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

#include "mesk/support/inflate.hpp"
#include "mesk/support/text.hpp"
#include "scan.hpp"

namespace mesk::svg {
namespace {

// Checked in build_children, where each level of groups adds one: depth 256 still passes and 257
// is refused, which limits the stack that nested groups take.
constexpr int kMaxDepth = 256;
constexpr float kKappa = 0.5522847498f;  // cubic handle length of a quarter circle

// Counts start tags ('<' and a name's first character) as text arrives: an
// upper bound on the elements the XML reader would build (comments and CDATA
// may add to it), so a flood of elements is refused before it is parsed.
struct TagCounter {
    std::size_t count = 0;
    // Kept between calls, because text may arrive in pieces: a '<' that ends one piece and the
    // name that starts the next still count as one tag.
    bool after_lt = false;
    void feed(std::string_view text) {
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            // A closing tag has '/' after '<' and is not counted, so "<g></g>" counts one. Bytes
            // from 0x80 up start non-ASCII names. The cast to unsigned char matters, as isalpha is
            // undefined for negative values.
            if (after_lt && (std::isalpha(u) || c == '_' || c == ':' || u >= 0x80)) ++count;
            after_lt = c == '<';
        }
    }
    bool too_many() const { return count > kMaxElements; }
};

constexpr std::string_view kTooManyElements = "the maximum number of SVG elements has been reached";
constexpr std::string_view kTooManySegments = "the maximum number of SVG path segments has been reached";

// Unpacks gzip data while counting tags, so that a small input which expands into a flood of
// elements is stopped during unpacking and not after it.
std::expected<std::vector<std::uint8_t>, std::string> gunzip(std::span<const std::uint8_t> in) {
    const std::string err = "provided data has a malformed GZip content";
    std::vector<std::uint8_t> out;
    TagCounter tags;
    auto r = inflate::inflate_pieces(in, kMaxInflatedBytes, inflate::Wrapper::Gzip, [&](std::span<const std::uint8_t> piece) {
        tags.feed(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        out.insert(out.end(), piece.begin(), piece.end());
        // Returning false ends the unpacking early, which the result then reports as stopped.
        return !tags.too_many();
    });
    // Tested first, so a run ended by the tag count gets the element message and not the one for
    // malformed data.
    if (r && r->stopped) return std::unexpected(std::string(kTooManyElements));
    if (!r || !r->complete) return std::unexpected(err);
    return out;
}

// The element name without a namespace prefix ("svg:rect" reads as "rect").
std::string_view local_name(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Lengths: a number with an optional unit; percentages of `percent_base`.
std::optional<float> parse_length(std::string_view text, float percent_base, bool* out_of_range = nullptr) {
    detail::Scanner sc{text};
    auto v = sc.number();
    // Set even when no value comes back, so a caller can tell a number out of range from text that
    // is no number.
    if (out_of_range) *out_of_range = sc.out_of_range;
    if (!v) return std::nullopt;
    // Whatever follows the number must be a known unit as a whole: "10 PX" gives 10, while "10 20"
    // leaves "20" as its unit and gives nothing.
    const std::string unit = mesk::text::ascii_lower(mesk::text::trim(text.substr(sc.i)));
    if (unit.empty() || unit == "px") return *v;
    if (unit == "%") return *v * percent_base / 100.0f;
    // Absolute units assume 96 pixels to the inch: 72pt, 6pc and 2.54cm all give 96.
    if (unit == "pt") return *v * 4.0f / 3.0f;
    if (unit == "pc") return *v * 16.0f;
    if (unit == "in") return *v * 96.0f;
    if (unit == "cm") return *v * 96.0f / 2.54f;
    if (unit == "mm") return *v * 96.0f / 25.4f;
    // Font sizes are not tracked, so em and ex count as a fixed 16 and 8 pixels.
    if (unit == "em") return *v * 16.0f;
    if (unit == "ex") return *v * 8.0f;
    return std::nullopt;
}

// The list ends at the first thing that is not a number and keeps what came before. "0 0 10 x"
// gives three values without an error, so callers check the count themselves.
std::vector<float> parse_number_list(std::string_view text, bool* out_of_range = nullptr) {
    detail::Scanner sc{text};
    std::vector<float> out;
    while (true) {
        sc.skip_separator();
        auto v = sc.number();
        if (!v) break;
        out.push_back(*v);
    }
    if (out_of_range) *out_of_range = sc.out_of_range;
    return out;
}

std::string out_of_range_error(std::string_view what) {
    return fmt::format("SVG data parsing failed cause {} holds a number out of range", what);
}

// Inherited presentation state.
struct Style {
    // An empty optional means no paint at all, while a Paint without a colour stands for a paint
    // server. The defaults are a black fill and no stroke.
    std::optional<Paint> fill = Paint{Rgb{0, 0, 0}};
    std::optional<Paint> stroke{};
    float stroke_width = 1.0f;
    Rgb current_color{0, 0, 0};  // the inherited `color`, which currentColor names
    // Kept apart from the paints and multiplied in when a path is built, so a child that replaces
    // the fill still inherits its opacity.
    float fill_opacity = 1.0f;
    float stroke_opacity = 1.0f;
    // Element opacity, multiplied down the tree: exact for shapes that do not
    // overlap within a group.
    float opacity = 1.0f;
    // The element's own opacity, not inherited.
    float own_opacity = 1.0f;
};


// Declarations of one style rule with a simple selector: an element name (or
// "*"), classes and an id, e.g. "path.st0" or "#logo".
struct CssRule {
    // An empty element or id places no condition on the match.
    std::string element;
    std::string id;
    std::vector<std::string> classes;
    // An element name adds 1, a class 10 and an id 100, so "path.st0" has 11 and "#logo" has 100.
    int specificity = 0;
    std::size_t block = 0;  // index of its declaration block (shared by a selector list)
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

struct StyleSheet {
    // Kept in the order of the sheet, because the index of a rule settles ties between equal
    // specificities.
    std::vector<CssRule> rules;
    std::vector<Declarations> blocks;
};

// "name: value; ..." pairs, trimmed; later pairs of the same name win when
// read back to front.
Declarations parse_declarations(std::string_view s) {
    Declarations out;
    while (!s.empty()) {
        const auto semi = s.find(';');
        const std::string_view decl = s.substr(0, semi);
        const auto colon = decl.find(':');
        // A piece without a colon is dropped: "fill: red; stroke" gives the single pair fill and
        // red.
        if (colon != std::string_view::npos) {
            std::string_view value = mesk::text::trim(decl.substr(colon + 1));
            // The mark is cut off and carries no extra weight here: "red !important" reads as
            // "red".
            if (const auto bang = value.find("!important"); bang != std::string_view::npos)
                value = mesk::text::trim(value.substr(0, bang));
            out.emplace_back(std::string(mesk::text::trim(decl.substr(0, colon))), std::string(value));
        }
        if (semi == std::string_view::npos) break;
        s.remove_prefix(semi + 1);
    }
    return out;
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector; nothing for combinators, attributes and pseudo-classes.
std::optional<CssRule> parse_selector(std::string_view sel) {
    sel = mesk::text::trim(sel);
    if (sel.empty()) return std::nullopt;
    CssRule r;
    std::size_t i = 0;
    // The star leaves the element name empty, which matches() reads as any element, and adds no
    // specificity.
    if (sel[0] == '*') {
        i = 1;
    } else {
        while (i < sel.size() && is_name_char(sel[i])) ++i;
        r.element = std::string(sel.substr(0, i));
        if (!r.element.empty()) r.specificity += 1;
    }
    while (i < sel.size()) {
        const char kind = sel[i++];
        const std::size_t start = i;
        while (i < sel.size() && is_name_char(sel[i])) ++i;
        // A separator with no name right after it ends here: in "g > a" the space after g is
        // followed by '>'. In "g a" a name does follow, but the space is neither '.' nor '#', so
        // the last branch refuses it.
        if (i == start) return std::nullopt;
        const std::string name(sel.substr(start, i - start));
        if (kind == '.') {
            r.classes.push_back(name);
            r.specificity += 10;
        } else if (kind == '#') {
            r.id = name;
            r.specificity += 100;
        } else {
            return std::nullopt;
        }
    }
    return r;
}

StyleSheet parse_stylesheet(std::string text) {
    // Comments out first.
    for (std::size_t at = text.find("/*"); at != std::string::npos; at = text.find("/*", at)) {
        // A comment that is never closed takes the rest of the sheet with it. The search resumes
        // at the same offset, since the following text has moved there.
        const auto end = text.find("*/", at + 2);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    StyleSheet sheet;
    std::size_t i = 0;
    while (i < text.size() && sheet.rules.size() < kMaxElements) {
        const auto open = text.find('{', i);
        if (open == std::string::npos) break;
        // This view and the ones below point into text, which must therefore not change from here
        // on.
        const std::string_view head = mesk::text::trim(std::string_view(text).substr(i, open - i));
        // The block's end, counting nested blocks (at-rules are passed over whole).
        std::size_t close = open + 1;
        int depth = 1;
        for (; close < text.size() && depth > 0; ++close) {
            if (text[close] == '{') ++depth;
            else if (text[close] == '}') --depth;
        }
        // close stands one past the '}', so the length leaves out both braces: in "a{b}" open is 1
        // and close is 4, which gives 1. When the text ends inside the block there is no '}' to
        // leave out, and the added 1 makes up for it.
        const std::string_view body = std::string_view(text).substr(open + 1, close - open - 2 + (depth > 0));
        i = close;
        if (head.starts_with("@")) continue;
        // Stored once for the whole selector list, so "a, b {...}" makes two rules that point at
        // one block. Selectors that cannot be read are left out without losing the others.
        sheet.blocks.push_back(parse_declarations(body));
        std::string_view list = head;
        while (true) {
            const auto comma = list.find(',');
            if (auto r = parse_selector(list.substr(0, comma))) {
                r->block = sheet.blocks.size() - 1;
                sheet.rules.push_back(std::move(*r));
            }
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return sheet;
}

// Holds the lookups and running totals for one document. The nodes it stores are handles into that
// document, which must outlive it, and its counts are never reset, so each parse makes its own.
class Builder {
public:
    explicit Builder(const pugi::xml_document& doc) {
        // Ids of every element, for internal use references.
        for (pugi::xml_node n = doc.first_child(); n;) {
            if (n.type() == pugi::node_element) {
                // When an id occurs more than once, the first element in document order keeps it.
                if (auto id = n.attribute("id"); id && !ids_.contains(id.value())) ids_.emplace(id.value(), n);
            }
            // The walk goes down to the first child, or else climbs until an ancestor has a next
            // sibling. It uses no recursion, so deeply nested input takes no stack here.
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && !n.next_sibling()) n = n.parent();
            if (n) n = n.next_sibling();
        }
        // The text of all style elements is joined in document order before parsing, so that rule
        // indices rank rules across the elements too.
        std::string sheet;
        for (pugi::xml_node n = doc.first_child(); n;) {
            if (n.type() == pugi::node_element && local_name(n) == "style") {
                for (pugi::xml_node t : n.children())
                    if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) (sheet += t.value()) += '\n';
            }
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && !n.next_sibling()) n = n.parent();
            if (n) n = n.next_sibling();
        }
        auto parsed = parse_stylesheet(std::move(sheet));
        rules_ = std::move(parsed.rules);
        blocks_ = std::move(parsed.blocks);
        // Each rule is filed under its most specific part, so an element only
        // looks at the rules that can match it.
        for (std::size_t r = 0; r < rules_.size(); ++r) {
            const CssRule& rule = rules_[r];
            // The first of id, first class and element name that the rule has becomes its key:
            // "path.st0" is filed under ".st0". Since a rule has a single key, a lookup meets it
            // at most once.
            const std::string key = !rule.id.empty()            ? "#" + rule.id
                                    : !rule.classes.empty()     ? "." + rule.classes.front()
                                    : !rule.element.empty()     ? rule.element
                                                                : "*";
            rule_index_[key].push_back(r);
        }
    }

    // Builds the child elements into `out` in document order and stops at the first error. vw and
    // vh are what percentages are taken of; they are handed down unchanged, even through nested
    // svg elements.
    std::expected<void, std::string> build_children(const pugi::xml_node& parent, const Style& style,
                                                    const Transform& abs, float vw, float vh, Group& out,
                                                    int depth) {
        if (depth > kMaxDepth)
            return std::unexpected("SVG data parsing failed cause the elements are nested too deeply");
        for (pugi::xml_node child : parent.children()) {
            if (child.type() != pugi::node_element) continue;
            if (auto r = build_element(child, style, abs, vw, vh, out, depth); !r) return r;
        }
        return {};
    }

    // The cascade: the style attribute, then the style sheet's most specific
    // (and, among equals, latest) rule, then the presentation attribute.
    std::optional<std::string> property(const pugi::xml_node& n, std::string_view name) const {
        if (auto st = n.attribute("style")) {
            const auto decls = parse_declarations(st.value());
            for (auto it = decls.rbegin(); it != decls.rend(); ++it)
                if (it->first == name) return it->second;
        }
        // The budget is shared by all lookups of the build, not counted per element. Once it is
        // used up, just the style attribute and the presentation attributes still have a say.
        if (!rules_.empty() && css_work_ < kMaxCssWork) {
            const auto classes = classes_of(n);
            const CssRule* best = nullptr;
            std::size_t best_order = 0;
            const std::string* best_value = nullptr;
            auto consider = [&](const std::string& key) {
                const auto found = rule_index_.find(key);
                if (found == rule_index_.end()) return;
                for (std::size_t r : found->second) {
                    // Hostile sheets (many rules sharing one key) cannot make
                    // this quadratic: past a work budget the sheet is ignored.
                    if (++css_work_ > kMaxCssWork) return;
                    const CssRule& rule = rules_[r];
                    // The key covers one part of the selector, so the rest must still be tested:
                    // "path.st0" is also found for a rect with class st0 and is rejected here.
                    if (!matches(rule, n, classes)) continue;
                    const std::string* value = nullptr;
                    const Declarations& decls = blocks_[rule.block];
                    // Declarations are charged as well, because a large block costs time each time
                    // it is searched.
                    css_work_ += decls.size();
                    for (auto it = decls.rbegin(); it != decls.rend() && !value; ++it)
                        if (it->first == name) value = &it->second;
                    if (!value) continue;
                    // Rules are met key by key and not in sheet order, so a tie needs this
                    // comparison of indices to let the later rule win.
                    if (!best || rule.specificity > best->specificity ||
                        (rule.specificity == best->specificity && r > best_order)) {
                        best = &rule;
                        best_order = r;
                        best_value = value;
                    }
                }
            };
            // These four kinds of key mirror the ones the constructor files rules under; a new
            // kind of key there needs a lookup here.
            consider("*");
            consider(std::string(local_name(n)));
            if (auto id = n.attribute("id")) consider("#" + std::string(id.value()));
            for (const auto& cls : classes) consider("." + cls);
            if (best_value) return *best_value;
        }
        // The name is copied into a string because pugixml needs a terminating null, which a
        // string_view does not promise.
        if (auto a = n.attribute(std::string(name).c_str())) return std::string(mesk::text::trim(a.value()));
        return std::nullopt;
    }

    static std::vector<std::string> classes_of(const pugi::xml_node& n) {
        std::vector<std::string> out;
        std::string_view list = n.attribute("class").value();
        std::size_t i = 0;
        while (i < list.size()) {
            while (i < list.size() && detail::Scanner::is_space(list[i])) ++i;
            const std::size_t start = i;
            while (i < list.size() && !detail::Scanner::is_space(list[i])) ++i;
            if (i > start) out.emplace_back(list.substr(start, i - start));
        }
        // matches() looks classes up by binary search and so needs them sorted. Removing repeats
        // keeps property() from going through the same key twice.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    static bool matches(const CssRule& rule, const pugi::xml_node& n, const std::vector<std::string>& classes) {
        if (!rule.element.empty() && rule.element != local_name(n)) return false;
        if (!rule.id.empty() && rule.id != n.attribute("id").value()) return false;
        for (const auto& c : rule.classes)
            if (!std::binary_search(classes.begin(), classes.end(), c)) return false;
        return true;
    }

    // The one colour a gradient stands for: the mean of its stops' colours,
    // the stops taken from the gradients it refers to when it has none of
    // its own. Nothing for other paint servers.
    std::optional<Rgb> gradient_colour(pugi::xml_node g) const {
        // The hop limit ends chains of gradients that refer to each other in a circle.
        for (int hops = 0; hops < 16 && g; ++hops) {
            const std::string_view kind = local_name(g);
            if (kind != "linearGradient" && kind != "radialGradient") return std::nullopt;
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (pugi::xml_node stop : g.children()) {
                if (stop.type() != pugi::node_element || local_name(stop) != "stop") continue;
                Rgb c{0, 0, 0};  // a stop without a colour is black
                if (auto text = property(stop, "stop-color"))
                    if (auto parsed = parse_color(*text)) c = *parsed;
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                ++count;
            }
            if (count > 0) {
                // Adding half the count rounds to the nearest value: the mean of 0 and 255 is (255
                // + 1) / 2 = 128.
                auto mean = [&](unsigned v) { return static_cast<std::uint8_t>((v + count / 2) / count); };
                return Rgb{mean(sum[0]), mean(sum[1]), mean(sum[2])};
            }
            // Reached when the gradient has no stops of its own. The plain href goes before the
            // xlink one, and a target outside the document or an unknown id ends the search
            // without a colour.
            std::string_view href = g.attribute("href").value();
            if (href.empty()) href = g.attribute("xlink:href").value();
            if (!href.starts_with("#")) return std::nullopt;
            const auto next = ids_.find(std::string(href.substr(1)));
            g = next == ids_.end() ? pugi::xml_node() : next->second;
        }
        return std::nullopt;
    }

    // "url(#id) fallback": a gradient gives its mean colour; a reference to
    // nothing gives the fallback colour or no paint; another paint server
    // gives a paint without a colour.
    std::optional<Paint> url_paint(std::string_view value, Rgb current) const {
        const auto close = value.find(')');
        // The value must start with "url(", which is where the 4 comes from. In "url(#a) red" the
        // bracket closes at 6, so two characters, "#a", are taken. Without a closing bracket the
        // rest of the text is the reference.
        std::string_view ref = mesk::text::trim(value.substr(4, close == std::string_view::npos ? value.npos : close - 4));
        if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
            ref = ref.substr(1, ref.size() - 2);
        const std::string_view fallback =
            close == std::string_view::npos ? std::string_view() : mesk::text::trim(value.substr(close + 1));
        const auto target = ref.starts_with("#") ? ids_.find(std::string(ref.substr(1))) : ids_.end();
        if (target != ids_.end()) {
            // An id that exists settles the matter: the fallback is not consulted even when the
            // target yields no colour.
            if (auto c = gradient_colour(target->second)) return Paint{*c};
            return Paint{};
        }
        if (fallback == "currentColor") return Paint{current};
        if (auto c = parse_color(fallback)) return Paint{*c};
        return std::nullopt;
    }

    void apply_paint(std::optional<Paint>& slot, const std::optional<std::string>& value, Rgb current) const {
        // Returning without a change keeps the inherited paint, since the slot starts as a copy of
        // the parent's. A value that none of the branches below can read has the same effect.
        if (!value || *value == "inherit" || value->empty()) return;
        if (*value == "none") {
            slot.reset();
        } else if (value->starts_with("url(")) {
            slot = url_paint(*value, current);
        } else if (*value == "currentColor") {
            slot = Paint{current};
        } else if (auto c = parse_color(*value)) {
            slot = Paint{*c};
        }
    }

    Style resolve_style(const pugi::xml_node& n, const Style& parent) {
        // Starting from the parent's values makes inheritance the default; the steps below replace
        // just what the element sets in a readable form.
        Style s = parent;
        // Must come before fill and stroke, because currentColor in either refers to the element's
        // own new colour.
        if (auto c = property(n, "color")) {
            if (auto rgb = parse_color(*c)) s.current_color = *rgb;
        }
        apply_paint(s.fill, property(n, "fill"), s.current_color);
        apply_paint(s.stroke, property(n, "stroke"), s.current_color);
        if (auto w = property(n, "stroke-width")) {
            bool huge = false;
            if (auto v = parse_length(*w, 100.0f, &huge); v && *v >= 0.0f) s.stroke_width = *v;
            // A Style has no room for an error, so it is noted and reported by build_element or at
            // the end of the parse.
            if (huge || s.stroke_width > kMaxStrokeWidth)
                note_error(fmt::format("SVG data parsing failed cause the stroke width {} is out of range", *w));
        }
        const auto unit = [&](const char* name, float& slot) {
            if (auto v = property(n, name)) {
                // With a base of 1, "50%" reads as 0.5. Values outside 0 to 1 are clamped, and
                // unreadable ones leave the slot as it was.
                if (auto f = parse_length(*v, 1.0f); f && !std::isnan(*f)) slot = std::clamp(*f, 0.0f, 1.0f);
            }
        };
        unit("fill-opacity", s.fill_opacity);
        unit("stroke-opacity", s.stroke_opacity);
        // Starts at 1 and not at the parent's value, because opacity is multiplied and not
        // inherited: 0.5 inside a group of 0.5 gives 0.25, while own_opacity stays 0.5.
        float own = 1.0f;
        unit("opacity", own);
        s.opacity = parent.opacity * own;
        s.own_opacity = own;
        return s;
    }

    // The first error met while reading values that have no error of their own.
    const std::optional<std::string>& error() const { return error_; }

    // Keeps each node's own opacity as the node joins the tree (a group after
    // its children), in `to`.
    void record_opacities(std::vector<float>* to) { opacities_ = to; }
    // Must run once for each node that joins the tree and for no other, or the list falls out of
    // step with the tree. A group with two paths gives path, path, group.
    void note_opacity(float own) {
        if (opacities_) opacities_->push_back(own);
    }

private:
    void note_error(std::string e) {
        if (!error_) error_ = std::move(e);
    }

    // A missing or unreadable attribute gives the fallback. A number out of range does too, but it
    // also notes an error that stops the build.
    float length_attr(const pugi::xml_node& n, const char* name, float base, float fallback = 0.0f) {
        if (auto a = n.attribute(name)) {
            bool huge = false;
            if (auto v = parse_length(a.value(), base, &huge)) return *v;
            if (huge) note_error(out_of_range_error(fmt::format("the attribute {}", name)));
        }
        return fallback;
    }

    // What one build of a referenced element cost, so that later references
    // are weighed before they are expanded.
    struct Cost {
        std::size_t elements = 0;
        std::size_t segments = 0;
    };

    // Adds at most one node to `out`. Elements that are hidden, unknown or have nothing to draw
    // return success and add nothing, though they still count as built.
    std::expected<void, std::string> build_element(const pugi::xml_node& n, const Style& parent_style,
                                                   const Transform& parent_abs, float vw, float vh, Group& out,
                                                   int depth) {
        // References can repeat whole subtrees, so the nodes built are
        // counted too, not only the elements of the text.
        if (++built_ > kMaxElements) return std::unexpected(std::string(kTooManyElements));
        // Picks up an error noted since the last check, for instance while the parent's style was
        // resolved.
        if (error_) return std::unexpected(*error_);
        const std::string_view name = local_name(n);
        // Tested before any other work, so a hidden element drops its whole subtree, errors in it
        // included.
        if (auto d = property(n, "display"); d && *d == "none") return {};
        const Style style = resolve_style(n, parent_style);
        Transform abs = parent_abs;
        // The element's own transform applies first and the parent's after it: with scale(2)
        // inside translate(10 0), x = 3 lands at 16.
        if (auto t = n.attribute("transform")) abs = abs.then_inner(parse_transform(t.value()));

        if (name == "g" || name == "a") {
            Group g;
            g.id = n.attribute("id").value();
            g.abs_transform = abs;
            if (auto r = build_children(n, style, abs, vw, vh, g, depth + 1); !r) return r;
            note_opacity(style.own_opacity);
            // The group joins its parent just after its children are complete, the order the
            // opacity list depends on.
            out.children.emplace_back(std::move(g));
            return {};
        }
        if (name == "switch") {
            // Conditions are not evaluated: the first child element is the one shown.
            Group g;
            g.id = n.attribute("id").value();
            g.abs_transform = abs;
            for (pugi::xml_node child : n.children()) {
                if (child.type() != pugi::node_element) continue;
                if (auto r = build_element(child, style, abs, vw, vh, g, depth + 1); !r) return r;
                break;
            }
            note_opacity(style.own_opacity);
            out.children.emplace_back(std::move(g));
            return {};
        }
        if (name == "svg") {
            // A nested viewport: placed at its x, y; its own view box is not fitted.
            Group g;
            g.id = n.attribute("id").value();
            const Transform at{1, 0, 0, 1, length_attr(n, "x", vw), length_attr(n, "y", vh)};
            // The shift by x and y is innermost, so the element's own transform acts on the
            // shifted content.
            g.abs_transform = abs.then_inner(at);
            if (auto r = build_children(n, style, g.abs_transform, vw, vh, g, depth + 1); !r) return r;
            note_opacity(style.own_opacity);
            out.children.emplace_back(std::move(g));
            return {};
        }
        if (name == "use") {
            std::string_view href = n.attribute("href").value();
            if (href.empty()) href = n.attribute("xlink:href").value();
            // Only references into this document; anything else is never fetched.
            if (!href.starts_with("#")) return {};
            const auto it = ids_.find(std::string(href.substr(1)));
            if (it == ids_.end()) return {};
            const pugi::xml_node target = it->second;
            for (const auto& active : active_uses_)
                if (active == target) return {};  // a reference cycle draws nothing more
            // A target built before costs the same again: refused before it is
            // expanded when that would pass a limit.
            if (const auto known = use_costs_.find(target.internal_object()); known != use_costs_.end()) {
                // The min keeps the unsigned subtraction from wrapping. With 700,000 elements
                // built, a target that cost 400,000 is refused, as 300,000 are left.
                if (known->second.elements > kMaxElements - std::min(built_, kMaxElements))
                    return std::unexpected(std::string(kTooManyElements));
                if (known->second.segments > kMaxPathSegments - std::min(segments_, kMaxPathSegments))
                    return std::unexpected(std::string(kTooManySegments));
            }
            const std::string_view target_name = local_name(target);
            Group g;
            g.id = n.attribute("id").value();
            const Transform at{1, 0, 0, 1, length_attr(n, "x", vw), length_attr(n, "y", vh)};
            g.abs_transform = abs.then_inner(at);
            // Marks the target as being expanded, so a use inside it that points back finds it in
            // the list. It is popped before the error check so the list stays balanced on both
            // ways out.
            active_uses_.push_back(target);
            const Cost before{built_, segments_};
            std::expected<void, std::string> r;
            // build_element draws nothing for a symbol, so its children are built directly, with
            // the symbol's own style resolved on top of that of the use.
            if (target_name == "symbol")
                r = build_children(target, resolve_style(target, style), g.abs_transform, vw, vh, g, depth + 1);
            else
                r = build_element(target, style, g.abs_transform, vw, vh, g, depth + 1);
            active_uses_.pop_back();
            if (!r) return r;
            // The cost is the growth of both counters during the build. It is stored after success
            // alone, and emplace keeps the first figure for a target.
            use_costs_.emplace(target.internal_object(), Cost{built_ - before.elements, segments_ - before.segments});
            note_opacity(style.own_opacity);
            out.children.emplace_back(std::move(g));
            return {};
        }

        Path p;
        p.id = n.attribute("id").value();
        p.abs_transform = abs;
        p.fill = style.fill;
        // style.opacity already holds the product of all ancestors: a fill-opacity of 0.5 on a
        // path of opacity 0.5 in a group of 0.5 gives 0.125.
        if (p.fill) p.fill->opacity = style.fill_opacity * style.opacity;
        if (style.stroke) {
            p.stroke = Stroke{*style.stroke, style.stroke_width};
            p.stroke->paint.opacity = style.stroke_opacity * style.opacity;
        }
        auto& seg = p.segments;
        auto move = [&](float x, float y) { seg.push_back({SegmentKind::MoveTo, {Point{x, y}}}); };
        auto line = [&](float x, float y) { seg.push_back({SegmentKind::LineTo, {Point{x, y}}}); };
        auto cubic = [&](Point a, Point b, Point c) { seg.push_back({SegmentKind::CubicTo, {a, b, c}}); };
        auto close = [&] { seg.push_back({SegmentKind::Close, {}}); };
        // Percentages of a circle's radius refer to this normalized diagonal: a viewport of 30 by
        // 40 gives the root of 1250, about 35.4.
        const float diag = std::sqrt((vw * vw + vh * vh) / 2.0f);

        // An ellipse as four cubic quarters, starting at its rightmost point.
        auto ellipse = [&](float cx, float cy, float rx, float ry) {
            // Handles of this length make each cubic follow a quarter ellipse closely; for a
            // radius of 100 they are about 55.2 long.
            const float kx = rx * kKappa, ky = ry * kKappa;
            move(cx + rx, cy);
            cubic({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
            cubic({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
            cubic({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
            cubic({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
            close();
        };

        if (name == "path") {
            // A path reached through references is read once: each later
            // use copies its segments instead of parsing its data again.
            const auto cached = use_paths_.find(n.internal_object());
            if (cached != use_paths_.end()) {
                // Copied and not moved, because later uses need the cached segments too. Each copy
                // still counts towards the segment limit below.
                seg = cached->second;
            } else {
                auto read = read_path_data(n.attribute("d").value());
                if (!read) return std::unexpected(read.error());
                seg = std::move(*read);
                // Kept just while a reference is being expanded, so paths that are drawn directly
                // take no second copy in memory.
                if (!active_uses_.empty()) use_paths_.emplace(n.internal_object(), seg);
            }
        } else if (name == "rect") {
            const float x = length_attr(n, "x", vw), y = length_attr(n, "y", vh);
            const float w = length_attr(n, "width", vw), h = length_attr(n, "height", vh);
            // Written as a negated comparison so that NaN is turned away together with zero and
            // negative sizes.
            if (!(w > 0.0f) || !(h > 0.0f)) return {};
            const bool has_rx = n.attribute("rx"), has_ry = n.attribute("ry");
            float rx = length_attr(n, "rx", vw), ry = length_attr(n, "ry", vh);
            // A missing radius takes the other's value before either is clamped, so each is then
            // cut to half of its own side: rx = 8 alone on a 10 by 40 rect gives rx = 5 and ry =
            // 8.
            if (has_rx && !has_ry) ry = rx;
            if (has_ry && !has_rx) rx = ry;
            rx = std::clamp(rx, 0.0f, w / 2.0f);
            ry = std::clamp(ry, 0.0f, h / 2.0f);
            // If either radius is zero, the corners are square.
            if (rx <= 0.0f || ry <= 0.0f) {
                move(x, y);
                line(x + w, y);
                line(x + w, y + h);
                line(x, y + h);
                close();
            } else {
                const float kx = rx * kKappa, ky = ry * kKappa;
                // Starts behind the top left corner and goes round by the right side, with one
                // cubic per corner. The last corner ends at the starting point.
                move(x + rx, y);
                line(x + w - rx, y);
                cubic({x + w - rx + kx, y}, {x + w, y + ry - ky}, {x + w, y + ry});
                line(x + w, y + h - ry);
                cubic({x + w, y + h - ry + ky}, {x + w - rx + kx, y + h}, {x + w - rx, y + h});
                line(x + rx, y + h);
                cubic({x + rx - kx, y + h}, {x, y + h - ry + ky}, {x, y + h - ry});
                line(x, y + ry);
                cubic({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
                close();
            }
        } else if (name == "circle") {
            const float r = length_attr(n, "r", diag);
            if (!(r > 0.0f)) return {};
            ellipse(length_attr(n, "cx", vw), length_attr(n, "cy", vh), r, r);
        } else if (name == "ellipse") {
            const bool has_rx = n.attribute("rx"), has_ry = n.attribute("ry");
            float rx = length_attr(n, "rx", vw), ry = length_attr(n, "ry", vh);
            if (has_rx && !has_ry) ry = rx;
            if (has_ry && !has_rx) rx = ry;
            if (!(rx > 0.0f) || !(ry > 0.0f)) return {};
            ellipse(length_attr(n, "cx", vw), length_attr(n, "cy", vh), rx, ry);
        } else if (name == "line") {
            move(length_attr(n, "x1", vw), length_attr(n, "y1", vh));
            line(length_attr(n, "x2", vw), length_attr(n, "y2", vh));
        } else if (name == "polyline" || name == "polygon") {
            bool huge = false;
            const auto nums = parse_number_list(n.attribute("points").value(), &huge);
            if (huge) return std::unexpected(out_of_range_error("the points of a " + std::string(name)));
            // Four numbers are two points, the least that makes a line; fewer draw nothing and are
            // no error.
            if (nums.size() < 4) return {};
            move(nums[0], nums[1]);
            // The condition i + 1 < size drops an unpaired last number: five numbers give two
            // points.
            for (std::size_t i = 2; i + 1 < nums.size(); i += 2) line(nums[i], nums[i + 1]);
            if (name == "polygon") close();
        } else {
            // Definitions, paint servers, text, images and unknown elements draw nothing here.
            return {};
        }
        // Catches errors that length_attr noted for this very element, before its path joins the
        // tree.
        if (error_) return std::unexpected(*error_);
        if (seg.empty()) return {};
        // Added up over all paths, repeats through references included, since those take memory
        // just as new ones do.
        segments_ += seg.size();
        if (segments_ > kMaxPathSegments) return std::unexpected(std::string(kTooManySegments));
        note_opacity(style.own_opacity);
        out.children.emplace_back(std::move(p));
        return {};
    }

    // Lets use elements and url() paints refer to elements that come later in the document, as it
    // is filled before the build starts.
    std::unordered_map<std::string, pugi::xml_node> ids_;
    std::vector<CssRule> rules_;
    std::vector<Declarations> blocks_;
    // Maps a key such as "#logo", ".st0", "path" or "*" to indices into rules_.
    std::unordered_map<std::string, std::vector<std::size_t>> rule_index_;
    static constexpr std::size_t kMaxCssWork = 20'000'000;
    // Mutable because property() is const yet must charge its work.
    mutable std::size_t css_work_ = 0;
    // The targets now being expanded, outermost first; a use that names one of them is a cycle.
    std::vector<pugi::xml_node> active_uses_;
    // This and the next map are keyed by pugixml's internal node pointer, which stays the same
    // while the document lives and is not modified.
    std::unordered_map<const void*, Cost> use_costs_;
    std::unordered_map<const void*, std::vector<Segment>> use_paths_;
    // Counts every call of build_element, including those for elements that end up drawing
    // nothing.
    std::size_t built_ = 0;
    std::size_t segments_ = 0;
    std::optional<std::string> error_;
    // Borrowed from the caller and null when opacities are not wanted; it must outlive the build.
    std::vector<float>* opacities_ = nullptr;
};

// Counts the elements in the finished tree, with the same walk without recursion as the Builder's
// constructor.
std::size_t count_elements(const pugi::xml_document& doc) {
    std::size_t count = 0;
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.type() == pugi::node_element) ++count;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    return count;
}

// The map from the view box to the viewport, after preserveAspectRatio.
Transform viewport_transform(const std::vector<float>& vb, float width, float height, std::string_view par) {
    // The view box must hold four numbers with a positive width and height, which the caller
    // checks; these divisions rely on it.
    const float sx = width / vb[2], sy = height / vb[3];
    std::string_view align = mesk::text::trim(par);
    if (align.starts_with("defer")) align = mesk::text::trim(align.substr(5));
    if (align.starts_with("none")) return {sx, 0, 0, sy, -vb[0] * sx, -vb[1] * sy};
    const bool slice = align.find("slice") != std::string_view::npos;
    // The larger scale covers the viewport and may overflow it, the smaller one fits inside. For a
    // view box of 100 by 50 in 200 by 200, sx is 2 and sy is 4, so fitting takes 2.
    const float s = slice ? std::max(sx, sy) : std::min(sx, sy);
    float fx = 0.5f, fy = 0.5f;
    if (align.size() >= 8 && align[0] == 'x') {
        // In "xMidYMax" characters 1 to 3 are "Mid" and 5 to 7 are "Max". Words other than Min and
        // Max are centred.
        const std::string_view ax = align.substr(1, 3), ay = align.substr(5, 3);
        fx = ax == "Min" ? 0.0f : ax == "Max" ? 1.0f : 0.5f;
        fy = ay == "Min" ? 0.0f : ay == "Max" ? 1.0f : 0.5f;
    }
    // The space left after scaling is split by the alignment, then the view box origin is moved
    // away. In the example above, the height leaves 200 - 100 = 100, and centring puts 50 of it on
    // top.
    const float tx = (width - vb[2] * s) * fx - vb[0] * s;
    const float ty = (height - vb[3] * s) * fy - vb[1] * s;
    return {s, 0, 0, s, tx, ty};
}

}  // namespace

namespace {

// Does the work for the public overloads. When opacities is not null, it receives one number per
// node as the build goes along.
std::expected<Document, std::string> parse_recording(std::span<const std::uint8_t> bytes,
                                                     std::vector<float>* opacities) {
    try {
        // Declared outside the if because bytes, and later the text view, point into it after
        // unpacking.
        std::vector<std::uint8_t> inflated;
        // These two bytes open every gzip stream; anything else is read as plain text.
        if (bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
            auto r = gunzip(bytes);
            if (!r) return std::unexpected(r.error());
            inflated = std::move(*r);
            bytes = inflated;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Checked before the XML reader runs, because that reader is told to take the buffer as
        // UTF-8.
        if (!mesk::text::is_valid_utf8(text)) return std::unexpected("provided data has not an UTF-8 encoding");
        TagCounter tags;
        // A cheap pass over the text that turns a flood of tags away before pugixml allocates a
        // node for each.
        tags.feed(text);
        if (tags.too_many()) return std::unexpected(std::string(kTooManyElements));

        pugi::xml_document doc;
        // Entities other than the five predefined ones and character references
        // are never expanded, and nothing outside the buffer is ever read.
        const auto res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!res) return std::unexpected(std::string("SVG data parsing failed cause ") + res.description());
        if (count_elements(doc) > kMaxElements) return std::unexpected(std::string(kTooManyElements));
        const pugi::xml_node root = doc.document_element();
        if (local_name(root) != "svg")
            return std::unexpected("SVG data parsing failed cause the root element is not svg");

        bool huge = false;
        std::vector<float> vb = parse_number_list(root.attribute("viewBox").value(), &huge);
        if (huge) return std::unexpected(out_of_range_error("the view box"));
        // A view box that is incomplete or has no area is ignored, not refused; just a number out
        // of range is an error.
        const bool has_vb = vb.size() == 4 && vb[2] > 0.0f && vb[3] > 0.0f && std::isfinite(vb[2]) &&
                            std::isfinite(vb[3]);
        // These are the bases for percentages and also the size when width or height is missing.
        // Without a usable view box both are 100.
        const float base_w = has_vb ? vb[2] : 100.0f, base_h = has_vb ? vb[3] : 100.0f;
        auto size_attr = [&](const char* name, float base) -> std::optional<float> {
            const auto a = root.attribute(name);
            // A missing attribute takes the base, while one that is present but unreadable gives
            // nothing and leads to the invalid size error below.
            if (!a) return base;
            return parse_length(a.value(), base);
        };
        const auto w = size_attr("width", base_w), h = size_attr("height", base_h);
        if (!w || !h || !(*w > 0.0f) || !(*h > 0.0f) || !std::isfinite(*w) || !std::isfinite(*h))
            return std::unexpected("SVG has an invalid size");

        Document out;
        out.width = *w;
        out.height = *h;
        out.root.abs_transform =
            has_vb ? viewport_transform(vb, *w, *h, root.attribute("preserveAspectRatio").value()) : Transform{};
        // The root's own presentation attributes apply to everything inside.
        Builder builder(doc);
        // Must be set before the build, since opacities are noted while nodes join the tree.
        builder.record_opacities(opacities);
        const Style style = builder.resolve_style(root, Style{});
        // Percentages inside the picture refer to the view box units, not to the document pixels
        // in out.width and out.height.
        if (auto r = builder.build_children(root, style, out.root.abs_transform, base_w, base_h, out.root, 0); !r)
            return std::unexpected(r.error());
        // build_element reports noted errors when it next runs, so one noted by the root's style
        // in an empty document would otherwise go unreported.
        if (builder.error()) return std::unexpected(*builder.error());
        // The root comes last, as a group follows its children in the list.
        builder.note_opacity(style.own_opacity);
        return out;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as too many elements, so callers get an error text
        // instead of an exception.
        return std::unexpected(std::string(kTooManyElements));
    }
}

}  // namespace

std::expected<Document, std::string> parse(std::span<const std::uint8_t> bytes) {
    return parse_recording(bytes, nullptr);
}

std::expected<OwnOpacities, std::string> parse_with_opacities(std::span<const std::uint8_t> bytes) {
    OwnOpacities r;
    // The list is filled in place inside the result. On failure it may be partly filled and is
    // dropped together with r.
    auto doc = parse_recording(bytes, &r.opacity);
    if (!doc) return std::unexpected(std::move(doc.error()));
    r.document = std::move(*doc);
    return r;
}

std::expected<Document, std::string> parse(std::string_view text) {
    // Views the characters as bytes without copying, so text that begins with the gzip bytes is
    // unpacked here as well.
    return parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace mesk::svg
