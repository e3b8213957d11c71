/*
 * Carries layer tree commands, most of them aimed at one layer by a 64-bit id rather than by its
 * position. Such an id defaults to 0, and the structs reserve no value for no layer. The Layers
 * variant gathers them for a single handle overload.
 */
#pragma once
// Messages of one handler group: layer tree commands (handled in panels/layers/update.cpp).

#include "messages/common.hpp"
#include <mesk/blend/blend_mode.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct LayerTargetSelect {
    MESK_MESSAGE(36, LayerTargetSelect);
    std::uint64_t layer_id = 0;
    LayerEditTarget target = LayerEditTarget::Pixels;
};
struct AddLayer { MESK_MESSAGE(37, AddLayer); };
struct DeleteLayer {
    MESK_MESSAGE(38, DeleteLayer);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerVisibility {
    MESK_MESSAGE(39, ToggleLayerVisibility);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerLock {
    MESK_MESSAGE(40, ToggleLayerLock);
    std::uint64_t layer_id = 0;
};
// The opacity defaults to 1, not 0, so a message built with only an id carries 1.
struct SetLayerOpacity {
    MESK_MESSAGE(41, SetLayerOpacity);
    std::uint64_t layer_id = 0;
    float opacity = 1;
};
// Holds no layer id, unlike DeleteLayer or MoveLayerUp, so the handler must take the layer from
// other state.
struct MergeDown { MESK_MESSAGE(42, MergeDown); };
struct FlattenImage { MESK_MESSAGE(43, FlattenImage); };
struct MoveLayerUp {
    MESK_MESSAGE(44, MoveLayerUp);
    std::uint64_t layer_id = 0;
};
struct MoveLayerDown {
    MESK_MESSAGE(45, MoveLayerDown);
    std::uint64_t layer_id = 0;
};
struct SetLayerBlendMode {
    MESK_MESSAGE(46, SetLayerBlendMode);
    std::uint64_t layer_id = 0;
    blend::BlendMode mode{};
};
struct LayerIgnored {
    MESK_MESSAGE(47, LayerIgnored);
    // The message tables test only that this member exists, not its value: setting it to false
    // would still mark the message as changing nothing. Remove the member to unmark it.
    static constexpr bool kChangesNothing = true;
};
struct GroupLayer {
    MESK_MESSAGE(48, GroupLayer);
    std::uint64_t layer_id = 0;
};
struct RemoveLayerFromGroup {
    MESK_MESSAGE(49, RemoveLayerFromGroup);
    std::uint64_t layer_id = 0;
};
struct UngroupGroup {
    MESK_MESSAGE(50, UngroupGroup);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerCollapsed {
    MESK_MESSAGE(51, ToggleLayerCollapsed);
    std::uint64_t layer_id = 0;
};

}  // namespace msg

namespace group {
using Layers = std::variant<msg::LayerTargetSelect, msg::AddLayer, msg::DeleteLayer, msg::ToggleLayerVisibility, msg::ToggleLayerLock, msg::SetLayerOpacity, msg::MergeDown, msg::FlattenImage, msg::MoveLayerUp, msg::MoveLayerDown, msg::SetLayerBlendMode, msg::LayerIgnored, msg::GroupLayer, msg::RemoveLayerFromGroup, msg::UngroupGroup, msg::ToggleLayerCollapsed>;
}  // namespace group

namespace handlers {
// The reference to m is mutable, so a handler can move data out of the message, but it does not
// keep the message alive.
ui::Task handle(App& app, group::Layers& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
