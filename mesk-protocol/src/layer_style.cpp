/*
 * Gives the style variant its copy, move and equality operations out of line.
 */
#include "mesk/protocol/layer_style.hpp"

#include <type_traits>

namespace mesk::protocol {

// If a variant move could throw, the noexcept moves below would end in std::terminate, so the
// build stops here instead.
static_assert(std::is_nothrow_move_constructible_v<LayerStyle::variant> &&
              std::is_nothrow_move_assignable_v<LayerStyle::variant>);

LayerStyle::LayerStyle(const LayerStyle&) = default;
LayerStyle::LayerStyle(LayerStyle&&) noexcept = default;
LayerStyle& LayerStyle::operator=(const LayerStyle&) = default;
LayerStyle& LayerStyle::operator=(LayerStyle&&) noexcept = default;
LayerStyle::~LayerStyle() = default;

// Without the casts the comparison would call itself.
bool LayerStyle::operator==(const LayerStyle& o) const {
    return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
}

}  // namespace mesk::protocol
