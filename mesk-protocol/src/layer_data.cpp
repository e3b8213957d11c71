/*
 * Compiles the layer data variant's copying, moving, freeing and comparing in one place.
 */
#include "mesk/protocol/layer_data.hpp"

#include <type_traits>

namespace mesk::protocol {

// The moves below promise not to throw, so each alternative must keep that promise too.
static_assert(std::is_nothrow_move_constructible_v<LayerData::variant> &&
              std::is_nothrow_move_assignable_v<LayerData::variant>);

LayerData::LayerData(const LayerData&) = default;
LayerData::LayerData(LayerData&&) noexcept = default;
LayerData& LayerData::operator=(const LayerData&) = default;
LayerData& LayerData::operator=(LayerData&&) noexcept = default;
LayerData::~LayerData() = default;

bool LayerData::operator==(const LayerData& o) const {
    return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
}

}  // namespace mesk::protocol
