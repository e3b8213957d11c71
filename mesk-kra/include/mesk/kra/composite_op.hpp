#pragma once
// Blend modes as KRA layer elements name them in their compositeop attribute.

#include "mesk/blend/blend_mode.hpp"

#include <string_view>

namespace mesk::kra {

namespace kra_import {
// Lenient: many spellings of each name; anything unknown is Normal.
blend::BlendMode blend_mode_from_composite_op(std::string_view name);
}  // namespace kra_import

namespace kra_export {
// Strict: one name per mode. PassThrough travels in its own attribute and is
// written here as "normal".
std::string_view composite_op_name(blend::BlendMode mode);
}  // namespace kra_export

}  // namespace mesk::kra
