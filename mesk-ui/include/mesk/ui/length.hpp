#pragma once
// Sizing rules of elements and the limits a parent hands to a child.

#include <mesk/ui/geometry.hpp>

#include <cstdint>
#include <limits>

namespace mesk::ui {

inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// How an element sizes itself along one axis: take all remaining space (Fill,
// or a weighted share with FillPortion), take what the content needs (Shrink),
// or a fixed number of logical pixels.
struct Length {
    enum class Kind : std::uint8_t { Fill, FillPortion, Shrink, Fixed };
    Kind kind = Kind::Shrink;
    float value = 0;  // portion or pixels

    constexpr Length() = default;
    constexpr Length(float px) : kind(Kind::Fixed), value(px) {}
    constexpr Length(Kind k, float v) : kind(k), value(v) {}
    static constexpr Length fill() { return {Kind::Fill, 1}; }
    static constexpr Length portion(std::uint16_t n) { return {Kind::FillPortion, static_cast<float>(n)}; }
    static constexpr Length shrink() { return {Kind::Shrink, 0}; }
    static constexpr Length fixed(float px) { return {Kind::Fixed, px}; }

    bool is_fill() const { return fill_factor() != 0; }
    std::uint16_t fill_factor() const {
        if (kind == Kind::Fill) return 1;
        if (kind == Kind::FillPortion) return static_cast<std::uint16_t>(value);
        return 0;
    }
    // The length a wrapper takes by default from its content: fill if the
    // content fills, else shrink.
    Length fluid() const { return is_fill() ? *this : shrink(); }
    friend constexpr bool operator==(const Length&, const Length&) = default;
};

enum class Alignment : std::uint8_t { Start, Center, End };

struct Sizing {
    Length width;
    Length height;
};

struct Limits {
    Size min;
    Size max{Infinity, Infinity};

    static Limits none() { return {}; }
    static Limits loose(Size max) { return {{}, max}; }

    Limits width(Length w) const {
        Limits l = *this;
        if (w.kind == Length::Kind::Fixed) {
            float v = std::max(std::min(w.value, max.width), min.width);
            l.min.width = l.max.width = v;
        }
        return l;
    }
    Limits height(Length h) const {
        Limits l = *this;
        if (h.kind == Length::Kind::Fixed) {
            float v = std::max(std::min(h.value, max.height), min.height);
            l.min.height = l.max.height = v;
        }
        return l;
    }
    Limits max_width(float w) const {
        Limits l = *this;
        l.max.width = std::max(std::min(max.width, w), min.width);
        return l;
    }
    Limits max_height(float h) const {
        Limits l = *this;
        l.max.height = std::max(std::min(max.height, h), min.height);
        return l;
    }
    Limits shrink(const Padding& p) const {
        Limits l;
        l.min = min.shrink(p);
        l.max = max.shrink(p);
        return l;
    }
    Limits loosen() const { return {{}, max}; }
    // The size an element with these lengths takes given its content's size.
    Size resolve(Length w, Length h, Size intrinsic) const {
        return {resolve_axis(w, intrinsic.width, min.width, max.width),
                resolve_axis(h, intrinsic.height, min.height, max.height)};
    }

private:
    static float resolve_axis(Length l, float intrinsic, float lo, float hi) {
        switch (l.kind) {
            case Length::Kind::Fill:
            case Length::Kind::FillPortion: return hi;
            case Length::Kind::Fixed: return std::max(std::min(l.value, hi), lo);
            case Length::Kind::Shrink: break;
        }
        return std::max(std::min(intrinsic, hi), lo);
    }
};

}  // namespace mesk::ui
