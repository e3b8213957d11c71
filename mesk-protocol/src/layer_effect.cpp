/*
 * Compiles the layer effect variant's copying, moving, freeing and comparing in one place.
 */
#include "mesk/protocol/layer_effect.hpp"

#include <type_traits>

namespace mesk::protocol {

// Stops the build if an alternative's move could throw, which the noexcept moves below would turn
// into termination.
static_assert(std::is_nothrow_move_constructible_v<LayerEffect::variant> &&
              std::is_nothrow_move_assignable_v<LayerEffect::variant>);

LayerEffect::LayerEffect(const LayerEffect&) = default;
LayerEffect::LayerEffect(LayerEffect&&) noexcept = default;
LayerEffect& LayerEffect::operator=(const LayerEffect&) = default;
LayerEffect& LayerEffect::operator=(LayerEffect&&) noexcept = default;
LayerEffect::~LayerEffect() = default;

bool LayerEffect::operator==(const LayerEffect& o) const {
    return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
}

}  // namespace mesk::protocol
