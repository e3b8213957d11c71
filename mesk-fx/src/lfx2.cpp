/*
 * Turns layer-effect descriptors, which are trees of keyed and typed items, into FxEffect values.
 * parse_lfx2 reads a descriptor from several candidate offsets and keeps the richest result, while
 * collect_effects walks the tree and hands each object of a known kind to effect_from_descriptor.
 * That function fills the effect through small lookup helpers, which search an item list by key
 * and accept only the types they understand. A value that isn't found falls back to a default for
 * that field, so sparse input still gives a complete effect.
 */
#include "mesk/fx/lfx2.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <string_view>

#include "mesk/blend/blend_modes.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::fx {

namespace pr = protocol;
namespace d = descriptor;

namespace {

// Whether an effect may take `row` and reads `value` as it: its descriptor
// values, written and older ones, 4-byte ids and string ids alike.
bool reads_as(const blend::BlendModeRow& row, std::string_view value) {
    if (!row.in_effects) return false;
    return row.descriptor == value || row.kra_descriptor == value || blend::list_holds(row.descriptor_reads, value);
}

// Scans the table in order and takes the first row that matches, so row order decides if two rows
// read the same value. No match gives 0, which callers can't tell apart from a row whose mode is
// 0.
std::uint32_t effect_mode_of(std::string_view value) {
    for (const auto& row : blend::kBlendModes)
        if (reads_as(row, value)) return static_cast<std::uint32_t>(row.mode);
    return 0;
}

}  // namespace

std::uint32_t blend_mode_from_key(const FourCC& key) {
    const std::string_view id(reinterpret_cast<const char*>(key.data()), key.size());
    return effect_mode_of(id);
}

std::uint32_t blend_mode_from_enum(const descriptor::Enum& e) {
    // The modes without a 4-byte code are stored as string ids.
    if (e.value_name.size() > 4) return effect_mode_of(e.value_name);
    // Names of four or fewer characters are not looked up; the 4-byte id decides.
    return blend_mode_from_key(e.value_id);
}

// An item with the right key but a type that isn't numeric is passed over, so a later item with
// the same key can still answer. The unit of a UnitFloat is ignored: callers decide whether the
// number is a percentage, an angle or a distance.
std::optional<float> find_number(std::span<const DescriptorItem> items, const FourCC& key) {
    for (const auto& item : items) {
        if (item.key != key) continue;
        if (const auto* v = std::get_if<d::Long>(&item.value)) return static_cast<float>(v->bits);
        if (const auto* v = std::get_if<d::Double>(&item.value)) return static_cast<float>(v->value);
        if (const auto* v = std::get_if<d::UnitFloat>(&item.value)) return static_cast<float>(v->value);
    }
    return std::nullopt;
}

namespace {

// The pointer leads into items, so it is valid only as long as the descriptor behind them. An item
// of another type under the same key doesn't end the search.
const d::Object* find_object(std::span<const DescriptorItem> items, const FourCC& key) {
    for (const auto& item : items)
        if (item.key == key)
            if (const auto* o = std::get_if<d::Object>(&item.value)) return o;
    return nullptr;
}

const d::Enum* find_enum_value(std::span<const DescriptorItem> items, const FourCC& key) {
    for (const auto& item : items)
        if (item.key == key)
            if (const auto* e = std::get_if<d::Enum>(&item.value)) return e;
    return nullptr;
}

std::optional<FourCC> find_enum(std::span<const DescriptorItem> items, const FourCC& key) {
    if (const d::Enum* e = find_enum_value(items, key)) return e->value_id;
    return std::nullopt;
}

// Empty only when no enum has this key. An enum with an unknown value gives mode 0, so a caller's
// fallback isn't used for it.
std::optional<std::uint32_t> find_blend(std::span<const DescriptorItem> items, const FourCC& key) {
    if (const d::Enum* e = find_enum_value(items, key)) return blend_mode_from_enum(*e);
    return std::nullopt;
}

// A flag stored as a Long, an Enum (first byte of its value id) or a Bool.
std::optional<bool> find_flag(std::span<const DescriptorItem> items, const FourCC& key) {
    for (const auto& item : items) {
        if (item.key != key) continue;
        if (const auto* v = std::get_if<d::Long>(&item.value)) return v->bits != 0;
        if (const auto* v = std::get_if<d::Enum>(&item.value)) return v->value_id[0] != 0;
        if (const auto* v = std::get_if<d::Bool>(&item.value)) return v->value;
    }
    return std::nullopt;
}

bool has_key(std::span<const DescriptorItem> items, const FourCC& key) {
    return std::any_of(items.begin(), items.end(), [&](const DescriptorItem& i) { return i.key == key; });
}

std::uint8_t component(double v) { return saturating_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Writes only the channels it finds, from Double items, and leaves the others and alpha as the
// caller set them. Channels may sit directly in the object or one object deeper; the inner call
// passes false, which limits the descent to that one level.
void apply_components(std::span<const DescriptorItem> items, pr::Color& c, bool descend) {
    for (const auto& item : items) {
        if (const auto* v = std::get_if<d::Double>(&item.value)) {
            if (item.key == fourcc("Rd  ") || item.key == fourcc("R   "))
                c[0] = component(v->value);
            else if (item.key == fourcc("Grn ") || item.key == fourcc("G   "))
                c[1] = component(v->value);
            else if (item.key == fourcc("Bl  ") || item.key == fourcc("B   "))
                c[2] = component(v->value);
        } else if (const auto* o = std::get_if<d::Object>(&item.value); o && descend) {
            apply_components(o->items, c, false);
        }
    }
}

// Float to unsigned: truncated, negatives and NaN 0, saturating.
std::uint32_t to_u32(float v) { return saturating_cast<std::uint32_t>(v); }

float number_or(std::span<const DescriptorItem> items, const char (&key)[5], float fallback) {
    return find_number(items, fourcc(key)).value_or(fallback);
}
float number_or(std::span<const DescriptorItem> items, const char (&key)[5], const char (&alt)[5], float fallback) {
    if (auto v = find_number(items, fourcc(key))) return *v;
    return find_number(items, fourcc(alt)).value_or(fallback);
}
// The fallback is already a fraction and isn't divided: a stored 75 gives 0.75, and a fallback of
// 0.75 stays 0.75. Nothing clamps the result.
float percent_or(std::span<const DescriptorItem> items, const char (&key)[5], float fallback) {
    if (auto v = find_number(items, fourcc(key))) return *v / 100.0f;
    return fallback;
}

// The order of the keys decides, not the order of the items. The first key that holds an object
// ends the search, even if that object has no channels and so gives opaque black.
pr::Color color_chain(std::span<const DescriptorItem> items, pr::Color fallback) {
    for (const char* key : {"Clr ", "hglC", "sdwC", "DrC "}) {
        const FourCC k{static_cast<std::uint8_t>(key[0]), static_cast<std::uint8_t>(key[1]),
                       static_cast<std::uint8_t>(key[2]), static_cast<std::uint8_t>(key[3])};
        if (auto c = find_color(items, k)) return *c;
    }
    return fallback;
}

std::uint32_t mode_of(std::span<const DescriptorItem> items, std::uint32_t fallback) {
    return find_blend(items, fourcc("Md  ")).value_or(fallback);
}

std::uint32_t shadow_mode_of(std::span<const DescriptorItem> items) {
    if (auto mode = find_blend(items, fourcc("Md  "))) return *mode;
    return find_blend(items, fourcc("Glbl")).value_or(0);
}

// Accepts a number or an enum under the same key and brings both to one numbering, 1 to 5. Without
// either, or with an unknown enum, s stays 1 and the result is InnerBevel.
pr::BevelStyle bevel_style(std::span<const DescriptorItem> items) {
    float s = 1.0f;
    if (auto n = find_number(items, fourcc("bvlS"))) {
        s = *n;
    } else if (auto e = find_enum(items, fourcc("bvlS"))) {
        if (*e == fourcc("OtrB"))
            s = 2;
        else if (*e == fourcc("Embs"))
            s = 3;
        else if (*e == fourcc("PlEb"))
            s = 4;
        else if (*e == fourcc("SlEb"))
            s = 5;
    }
    // Fractions are cut, so 2.9 selects OuterBevel; 0, 1, negatives and values from 6 up reach the
    // default.
    switch (to_u32(s)) {
        case 2:
            return pr::BevelStyle::OuterBevel;
        case 3:
            return pr::BevelStyle::Emboss;
        case 4:
            return pr::BevelStyle::PillowEmboss;
        case 5:
            return pr::BevelStyle::StrokeEmboss;
        default:
            return pr::BevelStyle::InnerBevel;
    }
}

// An enum under either key wins over a number. The defaults differ: an enum that matches neither
// list means Outside, while a descriptor with neither enum nor number reads as 1, which is Inside.
pr::StrokePosition stroke_position(std::span<const DescriptorItem> items) {
    auto e = find_enum(items, fourcc("Styl"));
    if (!e) e = find_enum(items, fourcc("Stl "));
    if (e) {
        for (const char* k : {"InsF", "In  ", "InF ", "InrB"})
            if (std::equal(e->begin(), e->end(), k)) return pr::StrokePosition::Inside;
        for (const char* k : {"CtrF", "Ctr ", "Cent"})
            if (std::equal(e->begin(), e->end(), k)) return pr::StrokePosition::Center;
        return pr::StrokePosition::Outside;
    }
    const std::uint32_t n = to_u32(number_or(items, "Stl ", 1.0f));
    return n == 1 ? pr::StrokePosition::Inside : n == 2 ? pr::StrokePosition::Center : pr::StrokePosition::Outside;
}

pr::StrokeFillType stroke_fill(std::span<const DescriptorItem> items) {
    if (auto e = find_enum(items, fourcc("PntT"))) {
        if (*e == fourcc("GrFl") || *e == fourcc("Grdn")) return pr::StrokeFillType::Gradient;
        if (*e == fourcc("Ptrn")) return pr::StrokeFillType::Pattern;
        return pr::StrokeFillType::Color;
    }
    const std::uint32_t n = to_u32(number_or(items, "PntT", 0.0f));
    return n == 1 ? pr::StrokeFillType::Gradient : n == 2 ? pr::StrokeFillType::Pattern : pr::StrokeFillType::Color;
}

// The gradient style of an overlay's "Type": 0 linear, 1 radial, 2 angle,
// 3 reflected, 4 diamond.
std::uint32_t gradient_style(std::span<const DescriptorItem> items) {
    const auto e = find_enum(items, fourcc("Type"));
    if (!e) return 0;
    static constexpr std::pair<const char*, std::uint32_t> kStyles[] = {
        {"Rdl ", 1}, {"Angl", 2}, {"Rflc", 3}, {"Dmnd", 4}};
    for (const auto& [key, style] : kStyles)
        if (std::equal(e->begin(), e->end(), key)) return style;
    return 0;
}

// The first text item of this key, without the terminating NULs files carry.
std::string text_of(std::span<const DescriptorItem> items, const FourCC& key) {
    for (const auto& item : items)
        if (item.key == key)
            if (const auto* t = std::get_if<d::Text>(&item.value)) {
                std::string v = t->value;
                while (!v.empty() && v.back() == '\0') v.pop_back();
                return v;
            }
    return {};
}

// The scale stays in percent, with 100 as its default, while the opacity becomes a fraction. The
// id and name come from one nested object and the phase from another, and they keep their initial
// values if that object is absent.
pr::fx::PatternOverlay pattern_overlay(bool enabled, std::span<const DescriptorItem> items) {
    pr::fx::PatternOverlay e{enabled, mode_of(items, 0), percent_or(items, "Opct", 1.0f), number_or(items, "Scl ", 100.0f),
                             {}};
    if (const auto* p = find_object(items, fourcc("Ptrn"))) {
        e.pattern_id = text_of(p->items, fourcc("Idnt"));
        e.pattern_name = text_of(p->items, fourcc("Nm  "));
    }
    if (const auto* phase = find_object(items, fourcc("phas"))) {
        e.phase_x = number_or(phase->items, "Hrzn", 0.0f);
        e.phase_y = number_or(phase->items, "Vrtc", 0.0f);
    }
    return e;
}

// Sets the defaults first and adds stops only when "Grad" is an object with items. gradient_type
// stays 0 here, and callers set it afterwards from gradient_style.
pr::GradientDef gradient_of(std::span<const DescriptorItem> items) {
    pr::GradientDef g;
    g.midpoint = 50.0f;
    g.angle = 0.0f;
    g.scale = 100.0f;
    g.gradient_type = 0;
    const DescriptorItem* grad = nullptr;
    // Unlike find_object, this stops at the first "Grad" item of any type. If that one isn't an
    // object, the defaults are returned, even when a later item would fit.
    for (const auto& item : items)
        if (item.key == fourcc("Grad")) {
            grad = &item;
            break;
        }
    const auto* obj = grad ? std::get_if<d::Object>(&grad->value) : nullptr;
    if (!obj || obj->items.empty()) return g;
    const auto first_list = [&](const char(&key)[5]) -> const d::List* {
        for (const auto& item : obj->items)
            if (item.key == fourcc(key))
                if (const auto* l = std::get_if<d::List>(&item.value)) return l;
        return nullptr;
    };
    // The location keeps its stored scale and is cut to a whole number. Without a location a stop
    // lands at 0, and without a colour it is opaque black. Stops stay in stored order and are not
    // sorted.
    if (const auto* list = first_list("Clrs"))
        for (const auto& v : list->values)
            if (const auto* o = std::get_if<d::Object>(&v))
                g.color_stops.push_back(
                    {to_u32(number_or(o->items, "Lctn", 0.0f)), color_chain(o->items, pr::Color{0, 0, 0, 255})});
    if (const auto* list = first_list("Trns"))
        for (const auto& v : list->values)
            if (const auto* o = std::get_if<d::Object>(&v)) {
                // Percent to byte: 40 gives 102 and an absent value gives 255. The clamp handles
                // percentages outside 0 to 100.
                const float opacity = number_or(o->items, "Opct", 100.0f) / 100.0f * 255.0f;
                g.transparency_stops.push_back({to_u32(number_or(o->items, "Lctn", 0.0f)),
                                                saturating_cast<std::uint8_t>(std::clamp(opacity, 0.0f, 255.0f))});
            }
    return g;
}

}  // namespace

// Empty means that no object has this key, which lets callers apply their own default. An object
// that lacks a channel gives 0 for it, and alpha is 255 in any case.
std::optional<pr::Color> find_color(std::span<const DescriptorItem> items, const FourCC& key) {
    const d::Object* obj = find_object(items, key);
    if (!obj) return std::nullopt;
    pr::Color c{0, 0, 0, 255};
    apply_components(obj->items, c, true);
    return c;
}

pr::FxEffect effect_from_descriptor(pr::EffectKind kind, std::span<const DescriptorItem> items) {
    using K = pr::EffectKind;
    const bool enabled = find_flag(items, fourcc("enab")).value_or(true);
    switch (kind) {
        case K::DropShadow:
        case K::InnerShadow: {
            // Both shadows have the same fields in the same order, so they are read once and
            // differ only in the type built.
            const std::uint32_t mode = shadow_mode_of(items);
            const pr::Color color = color_chain(items, {0, 0, 0, 255});
            const float opacity = percent_or(items, "Opct", 1.0f);
            const float angle = number_or(items, "lagl", "Angl", 120.0f);
            const float distance = number_or(items, "Dstn", 5.0f);
            const float amount = number_or(items, "Ckmt", 0.0f);
            const float size = number_or(items, "blur", 5.0f);
            if (kind == K::DropShadow)
                return pr::fx::DropShadow{enabled, mode, color, opacity, angle, distance, amount, size, 0.0f, {}};
            return pr::fx::InnerShadow{enabled, mode, color, opacity, angle, distance, amount, size, 0.0f, {}};
        }
        case K::OuterGlow:
        case K::InnerGlow: {
            const std::uint32_t mode = shadow_mode_of(items);
            const pr::Color color = color_chain(items, {255, 255, 0, 255});
            const float opacity = percent_or(items, "Opct", 1.0f);
            const float amount = number_or(items, "Ckmt", 0.0f);
            const float size = number_or(items, "blur", 5.0f);
            if (kind == K::OuterGlow) return pr::fx::OuterGlow{enabled, mode, color, opacity, amount, size, 0.0f, {}};
            return pr::fx::InnerGlow{enabled, mode, color, opacity, amount, size, 0.0f, {}, 0};
        }
        case K::BevelEmboss: {
            pr::fx::BevelEmboss e;
            e.enabled = enabled;
            e.style = bevel_style(items);
            const auto technique = find_enum(items, fourcc("bvlT"));
            // technique is an optional, and an empty one equals no key, so an absent technique
            // ends as Smooth like an unknown one. The direction below relies on the same rule and
            // ends as Up.
            e.technique = technique == fourcc("SfHL")   ? pr::BevelTechnique::ChiselHard
                          : technique == fourcc("SfSL") ? pr::BevelTechnique::ChiselSoft
                                                        : pr::BevelTechnique::Smooth;
            e.depth = number_or(items, "srgR", 100.0f);
            e.direction =
                find_enum(items, fourcc("bvlD")) == fourcc("Out ") ? pr::BevelDirection::Down : pr::BevelDirection::Up;
            e.size = number_or(items, "blur", 5.0f);
            e.soften = number_or(items, "Sftn", "soft", 0.0f);
            e.angle = number_or(items, "lagl", "Angl", 120.0f);
            e.altitude = number_or(items, "Lald", "Altd", 30.0f);
            // 8 and 3 are mode numbers of the kind blend_mode_from_enum returns. They apply when
            // the enum is absent, while an unrecognised one gives 0.
            e.highlight_blend = find_blend(items, fourcc("hglM")).value_or(8);
            // Asks for this exact key rather than using color_chain, which would let the highlight
            // colour answer for the shadow as well.
            e.highlight_color = find_color(items, fourcc("hglC")).value_or(pr::Color{255, 255, 255, 255});
            e.highlight_opacity = percent_or(items, "hglO", 0.75f);
            e.shadow_blend = find_blend(items, fourcc("sdwM")).value_or(3);
            e.shadow_color = find_color(items, fourcc("sdwC")).value_or(pr::Color{0, 0, 0, 255});
            e.shadow_opacity = percent_or(items, "sdwO", 0.75f);
            return e;
        }
        case K::Satin: {
            pr::fx::Satin e;
            e.enabled = enabled;
            e.blend_mode = mode_of(items, 3);
            e.color = color_chain(items, {0, 0, 0, 255});
            e.opacity = percent_or(items, "Opct", 0.5f);
            e.angle = number_or(items, "lagl", "Angl", 19.0f);
            e.distance = number_or(items, "Dstn", 11.0f);
            e.size = number_or(items, "blur", 14.0f);
            e.invert = find_flag(items, fourcc("Invr")).value_or(false);
            return e;
        }
        case K::ColorOverlay:
            return pr::fx::ColorOverlay{enabled, mode_of(items, 0), color_chain(items, {0, 0, 0, 255}),
                                        percent_or(items, "Opct", 1.0f)};
        case K::GradientOverlay: {
            pr::fx::GradientOverlay e{enabled,
                                      mode_of(items, 0),
                                      percent_or(items, "Opct", 1.0f),
                                      number_or(items, "Angl", 90.0f),
                                      number_or(items, "Scl ", 100.0f),
                                      gradient_of(items)};
            // gradient_of leaves the type at 0, so this must follow the construction. The angle
            // and scale of the overlay are stored on the effect itself; those in the gradient keep
            // 0 and 100.
            e.gradient.gradient_type = gradient_style(items);
            e.reverse = find_flag(items, fourcc("Rvrs")).value_or(false);
            e.align = find_flag(items, fourcc("Algn")).value_or(true);
            e.dither = find_flag(items, fourcc("Dthr")).value_or(false);
            return e;
        }
        case K::PatternOverlay:
            return pattern_overlay(enabled, items);
        case K::Stroke: {
            pr::fx::Stroke e{enabled,
                             stroke_position(items),
                             stroke_fill(items),
                             mode_of(items, 0),
                             percent_or(items, "Opct", 1.0f),
                             number_or(items, "Sz  ", "Siz ", 3.0f),
                             color_chain(items, {255, 0, 0, 255})};
            // A gradient fill keeps its ramp, so that the next save writes it
            // back; a colour stroke holds the defaults.
            if (has_key(items, fourcc("Grad"))) {
                // The test above asks for the key, not for the fill type, so a stroke with another
                // fill also keeps its gradient if one is stored.
                e.angle = number_or(items, "Angl", 90.0f);
                e.scale = number_or(items, "Scl ", 100.0f);
                e.gradient = gradient_of(items);
                e.gradient.gradient_type = gradient_style(items);
                e.reverse = find_flag(items, fourcc("Rvrs")).value_or(false);
                e.align = find_flag(items, fourcc("Algn")).value_or(true);
                e.dither = find_flag(items, fourcc("Dthr")).value_or(false);
            }
            return e;
        }
    }
    return pr::fx::DropShadow{};
}

namespace {

// "lagl" names an effect here, yet inside an effect the same key holds an angle. That works
// because collect_effects asks only about items that hold an object, and the angle is read as a
// number.
std::optional<pr::EffectKind> kind_of_key(const FourCC& key) {
    using K = pr::EffectKind;
    static constexpr std::pair<FourCC, K> kKinds[] = {
        {fourcc("DrSh"), K::DropShadow},   {fourcc("IrSh"), K::InnerShadow},     {fourcc("OrGl"), K::OuterGlow},
        {fourcc("IrGl"), K::InnerGlow},    {fourcc("ebbl"), K::BevelEmboss},     {fourcc("lagl"), K::Satin},
        {fourcc("SoFi"), K::ColorOverlay}, {fourcc("GrFl"), K::GradientOverlay}, {fourcc("PtFl"), K::PatternOverlay},
        {fourcc("patt"), K::PatternOverlay},
        {fourcc("FrFX"), K::Stroke},
    };
    for (const auto& [k, kind] : kKinds)
        if (k == key) return kind;
    return std::nullopt;
}

// The kind of a "ChFX" object, guessed from the keys it holds.
std::optional<pr::EffectKind> chfx_kind(std::span<const DescriptorItem> items) {
    using K = pr::EffectKind;
    const auto has = [&](const char(&k)[5]) { return has_key(items, fourcc(k)); };
    // The order matters, from the most telling keys to the least. Satin comes before DropShadow
    // because its keys may include all those of a shadow: "lagl", "Dstn", "blur", "Invr" and "Clr
    // " mean Satin, and without "Invr" the same set means DropShadow.
    if (has("hglC") || has("sdwC") || has("bvlS") || has("bvlT") || has("bvlD")) return K::BevelEmboss;
    if (has("lagl") && has("Dstn") && has("blur") && has("Invr")) return K::Satin;
    if (has("Dstn") && has("blur") && has("Clr ")) return K::DropShadow;
    if (has("Ckmt") && has("blur") && has("Clr ")) return K::OuterGlow;
    if (has("Grad")) return K::GradientOverlay;
    if (has("Clr ") && !has("Dstn") && !has("lagl") && !has("Ckmt")) return K::ColorOverlay;
    return std::nullopt;
}

}  // namespace

// Appends to out in the order of the walk, each effect before those nested in it, and never clears
// it. Recursion goes as deep as the objects and lists are nested.
void collect_effects(std::span<const DescriptorItem> items, std::vector<pr::FxEffect>& out) {
    for (const auto& item : items) {
        if (const auto* obj = std::get_if<d::Object>(&item.value)) {
            if (auto kind = kind_of_key(item.key)) {
                out.push_back(effect_from_descriptor(*kind, obj->items));
            } else if (item.key == fourcc("ChFX")) {
                if (auto k = chfx_kind(obj->items)) out.push_back(effect_from_descriptor(*k, obj->items));
            }
            collect_effects(obj->items, out);
        } else if (const auto* list = std::get_if<d::List>(&item.value)) {
            for (const auto& v : list->values)
                if (const auto* o = std::get_if<d::Object>(&v)) collect_effects(o->items, out);
        }
    }
}

std::vector<pr::FxEffect> effects_from_descriptor(ActionDescriptor descriptor) {
    std::vector<pr::FxEffect> out;
    collect_effects(descriptor.items, out);
    return out;
}

// The only error is a payload under 12 bytes. If no offset can be read the result is an empty
// list, the same as for a descriptor without effects.
std::expected<std::vector<pr::FxEffect>, std::string> parse_lfx2(std::span<const std::uint8_t> payload) {
    if (payload.size() < 12) return std::unexpected(std::string("lfx2 too short"));
    DescriptorBudget budget;
    std::optional<std::vector<pr::FxEffect>> choice;
    // The start of the descriptor isn't known, so each candidate is tried. With 12 to 16 bytes
    // some starts lie at or past the end, where the read must fail by itself.
    for (const std::uint64_t start : {0u, 4u, 8u, 10u, 12u, 14u, 16u}) {
        auto desc = read_descriptor(payload, start, false, budget);
        if (!desc) continue;
        auto list = effects_from_descriptor(std::move(*desc));
        // Strictly greater, so the earliest offset wins a tie: lists of 0, 2 and 2 effects keep
        // the second.
        if (!choice || list.size() > choice->size()) choice = std::move(list);
    }
    return choice ? std::move(*choice) : std::vector<pr::FxEffect>{};
}

}  // namespace mesk::fx
