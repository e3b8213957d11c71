#pragma once
// Messages of one handler group: layer masks and the layer context menu (handled in panels/layers/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct AddLayerMask {
    MESK_MESSAGE(52, AddLayerMask);
    std::uint64_t layer_id = 0;
};
struct RemoveLayerMask {
    MESK_MESSAGE(53, RemoveLayerMask);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerMask {
    MESK_MESSAGE(54, ToggleLayerMask);
    std::uint64_t layer_id = 0;
};
struct OpenLayerContextMenu {
    MESK_MESSAGE(55, OpenLayerContextMenu);
    std::uint64_t layer_id = 0;
    float x = 0;
    float y = 0;
    LayerEditTarget target = LayerEditTarget::Pixels;
};
struct CloseLayerContextMenu { MESK_MESSAGE(56, CloseLayerContextMenu); };

}  // namespace msg

namespace group {
using Masks = std::variant<msg::AddLayerMask, msg::RemoveLayerMask, msg::ToggleLayerMask, msg::OpenLayerContextMenu, msg::CloseLayerContextMenu>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Masks& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
