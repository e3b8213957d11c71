/*
 * Defines the messages shared by dialogs, for closing, dragging and live preview, and those of the
 * tone dialogs. Tone values arrive one per message, and ApplyToneDialog carries none, so the
 * handler has to keep them in the App until then.
 */
#pragma once
// Messages of one handler group: dialog closing, dragging and tone dialogs (handled in dialogs/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct CloseDialog { MESK_MESSAGE(234, CloseDialog); };
// Has no position; within this group only CursorMoved brings coordinates.
struct DialogDragStart { MESK_MESSAGE(237, DialogDragStart); };
struct CursorMoved {
    MESK_MESSAGE(238, CursorMoved);
    float x = 0;
    float y = 0;
};
struct RefreshLivePreview { MESK_MESSAGE(239, RefreshLivePreview); };
struct SetToneBrightness {
    MESK_MESSAGE(246, SetToneBrightness);
    float value = 0;
};
struct SetToneContrast {
    MESK_MESSAGE(247, SetToneContrast);
    float value = 0;
};
// A float, whereas SetAdjustmentHue for adjustment layers carries an integer; the two are separate
// types in separate groups.
struct SetToneHue {
    MESK_MESSAGE(248, SetToneHue);
    float value = 0;
};
struct SetToneSaturation {
    MESK_MESSAGE(249, SetToneSaturation);
    float value = 0;
};
struct SetToneLightness {
    MESK_MESSAGE(250, SetToneLightness);
    float value = 0;
};
struct SetTonePreview {
    MESK_MESSAGE(251, SetTonePreview);
    bool value = false;
};
struct ApplyToneDialog { MESK_MESSAGE(252, ApplyToneDialog); };

}  // namespace msg

namespace group {
using Dialogs = std::variant<msg::CloseDialog, msg::DialogDragStart, msg::CursorMoved, msg::RefreshLivePreview, msg::SetToneBrightness, msg::SetToneContrast, msg::SetToneHue, msg::SetToneSaturation, msg::SetToneLightness, msg::SetTonePreview, msg::ApplyToneDialog>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Dialogs& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
