/*
 * Defines the clone stamp's settings and the messages about its source. Each setting has its own
 * type carrying the new value, so the handler tells them apart by type alone. The source is chosen
 * by a request, and its outcome comes back as one of two separate messages, for success or
 * failure.
 */
#pragma once
// Messages of one handler group: clone stamp settings and source (handled in panels/tool_settings/clone/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

// The float has no range here: limits have to be applied by the sender or the handler.
struct SetCloneSize {
    MESK_MESSAGE(181, SetCloneSize);
    float value = 0;
};
struct SetCloneOpacity {
    MESK_MESSAGE(182, SetCloneOpacity);
    float value = 0;
};
struct SetCloneHardness {
    MESK_MESSAGE(183, SetCloneHardness);
    float value = 0;
};
struct SetCloneSmooth {
    MESK_MESSAGE(184, SetCloneSmooth);
    float value = 0;
};
struct SetCloneAligned {
    MESK_MESSAGE(185, SetCloneAligned);
    bool value = false;
};
struct SetCloneMirrorX {
    MESK_MESSAGE(186, SetCloneMirrorX);
    bool value = false;
};
struct SetCloneMirrorY {
    MESK_MESSAGE(187, SetCloneMirrorY);
    bool value = false;
};
struct SetCloneColorMatch {
    MESK_MESSAGE(188, SetCloneColorMatch);
    bool value = false;
};
struct SetCloneSnapshotOnCtrlAltOnly {
    MESK_MESSAGE(189, SetCloneSnapshotOnCtrlAltOnly);
    bool value = false;
};
// Switches the variation on or off; its strength travels separately in
// SetCloneColorVariationAmount, so either can change without the other.
struct SetCloneColorVariation {
    MESK_MESSAGE(190, SetCloneColorVariation);
    bool value = false;
};
struct SetCloneColorVariationAmount {
    MESK_MESSAGE(191, SetCloneColorVariationAmount);
    float value = 0;
};
struct ClearCloneSource { MESK_MESSAGE(192, ClearCloneSource); };
struct ChooseCloneSource { MESK_MESSAGE(193, ChooseCloneSource); };
// Has no payload, so the source itself is not delivered by this message.
struct CloneSourceSet { MESK_MESSAGE(194, CloneSourceSet); };
// Failure is a type of its own here, not a std::expected as in ChatFinished, so the handler needs
// a case for each outcome.
struct CloneSourceFailed {
    MESK_MESSAGE(195, CloneSourceFailed);
    std::string error;
};

}  // namespace msg

namespace group {
using Clone = std::variant<msg::SetCloneSize, msg::SetCloneOpacity, msg::SetCloneHardness, msg::SetCloneSmooth, msg::SetCloneAligned, msg::SetCloneMirrorX, msg::SetCloneMirrorY, msg::SetCloneColorMatch, msg::SetCloneSnapshotOnCtrlAltOnly, msg::SetCloneColorVariation, msg::SetCloneColorVariationAmount, msg::ClearCloneSource, msg::ChooseCloneSource, msg::CloneSourceSet, msg::CloneSourceFailed>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Clone& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
