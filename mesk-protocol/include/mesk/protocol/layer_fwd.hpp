#pragma once
// Forward declarations for headers that only pass layers and effect entries around.

namespace mesk::protocol {

class Layer;
struct LayerStyle;
struct LayerEffect;
struct FxEffect;
struct LayerInfo;

}  // namespace mesk::protocol
