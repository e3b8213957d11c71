/*
 * Condenses a layer into a flat summary: descriptive fields are copied, while the vector, effect
 * and adjustment flags are worked out from the layer's content, so no pixels travel along.
 */
#include "mesk/protocol/layer_info.hpp"

#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::protocol {

LayerInfo LayerInfo::from_layer(const Layer& layer) {
    LayerInfo info;
    info.parent_id = layer.parent_id;
    info.name = layer.name;
    info.id = layer.id;
    info.vector_shape_count = layer.data.shape_count();
    info.width = layer.width;
    info.height = layer.height;
    info.opacity = layer.opacity;
    info.visible = layer.visible;
    info.locked = layer.locked;
    info.clipping_mask = layer.clipping_mask;
    info.collapsed = layer.collapsed;
    info.is_vector = layer.data.is_vector();
    // Being present is enough here, so a layer whose one style is switched off still reports
    // effects.
    info.has_effects = !layer.styles.empty() || !layer.effects.empty();
    info.has_adjustment = layer.adjustment.has_value();
    info.layer_type = layer.layer_type;
    info.blend_mode = layer.blend_mode;
    return info;
}

}  // namespace mesk::protocol
