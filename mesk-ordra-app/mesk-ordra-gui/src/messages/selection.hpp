/*
 * Defines the selection commands as small structs and joins them in one std::variant, so a single
 * handle overload takes the whole group. A rectangle needs three messages in order: the start and
 * each drag carry a point, while the end carries none, so the last point has to be kept between
 * calls.
 */
#pragma once
// Messages of one handler group: selection commands (handled in selection/update.cpp).

#include "messages/common.hpp"
#include "selection/combine_mode.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SelectRectStart {
    MESK_MESSAGE(272, SelectRectStart);
    float x = 0;
    float y = 0;
};
struct SelectRectDrag {
    MESK_MESSAGE(273, SelectRectDrag);
    float x = 0;
    float y = 0;
};
struct SelectRectEnd { MESK_MESSAGE(274, SelectRectEnd); };
struct SelectAll { MESK_MESSAGE(275, SelectAll); };
struct Deselect { MESK_MESSAGE(276, Deselect); };
struct InvertSelection { MESK_MESSAGE(277, InvertSelection); };
struct SetSelectionMode {
    MESK_MESSAGE(278, SetSelectionMode);
    // A message built without a mode means Replace, so a sender that wants another way of
    // combining must set it.
    SelectionCombineMode mode = SelectionCombineMode::Replace;
};
struct SaveSelection { MESK_MESSAGE(279, SaveSelection); };
struct LoadSelection { MESK_MESSAGE(280, LoadSelection); };
struct SelectionToLayerMask { MESK_MESSAGE(281, SelectionToLayerMask); };
struct ToggleQuickMask { MESK_MESSAGE(282, ToggleQuickMask); };
struct ClearSelectedPixels { MESK_MESSAGE(283, ClearSelectedPixels); };

}  // namespace msg

namespace group {
using Selection = std::variant<msg::SelectRectStart, msg::SelectRectDrag, msg::SelectRectEnd, msg::SelectAll, msg::Deselect, msg::InvertSelection, msg::SetSelectionMode, msg::SaveSelection, msg::LoadSelection, msg::SelectionToLayerMask, msg::ToggleQuickMask, msg::ClearSelectedPixels>;
}  // namespace group

namespace handlers {
// The non-const reference needs a group::Selection variable: a bare msg::Deselect or a temporary
// does not bind to it.
ui::Task handle(App& app, group::Selection& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
