#pragma once
// The pointer as widgets see it. A levitating cursor is over a layer above
// the widget: the widget knows where it is but must not treat it as hovering.

#include <mesk/ui/geometry.hpp>

#include <optional>

namespace mesk::ui {

class Cursor {
public:
    enum class Kind : unsigned char { Available, Levitating, Unavailable };

    Cursor() = default;
    static Cursor at(Point p) { return Cursor(Kind::Available, p); }
    static Cursor unavailable() { return Cursor(); }

    Kind kind() const { return kind_; }
    std::optional<Point> position() const {
        if (kind_ == Kind::Available) return point_;
        return std::nullopt;
    }
    // Position even when levitating (tooltips and drags follow it).
    std::optional<Point> land_position() const {
        if (kind_ == Kind::Unavailable) return std::nullopt;
        return point_;
    }
    bool is_over(const Rect& r) const { return kind_ == Kind::Available && r.contains(point_); }
    std::optional<Point> position_over(const Rect& r) const {
        if (is_over(r)) return point_;
        return std::nullopt;
    }
    std::optional<Point> position_in(const Rect& r) const {
        if (!is_over(r)) return std::nullopt;
        return Point{point_.x - r.x, point_.y - r.y};
    }
    Cursor levitate() const { return kind_ == Kind::Available ? Cursor(Kind::Levitating, point_) : *this; }
    Cursor land() const { return kind_ == Kind::Levitating ? Cursor(Kind::Available, point_) : *this; }
    Cursor translated(Vector v) const { return Cursor(kind_, point_ + v); }
    friend bool operator==(const Cursor&, const Cursor&) = default;

private:
    Cursor(Kind k, Point p) : kind_(k), point_(p) {}
    Kind kind_ = Kind::Unavailable;
    Point point_;
};

}  // namespace mesk::ui
