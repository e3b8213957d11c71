/*
 * Carries the SVG node editor's whole session to one handler, from opening it on a shape to Apply
 * or Cancel. Selecting, moving and midpoint insertion name their path and node, while the
 * coordinate fields, deletion and insertion after the selection rely on the node selected before.
 * Pan, zoom and fit concern the view rather than a node.
 */
#pragma once
// Messages of one handler group: SVG node editor (handled in dialogs/svg_editor/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

// The shape number has meaning only together with its layer. No later message repeats either, so
// both have to be kept from here until the editor closes.
struct OpenSvgEditor {
    MESK_MESSAGE(469, OpenSvgEditor);
    std::uint64_t layer_id = 0;
    std::size_t shape = 0;
};
struct SvgEditorSelectPath {
    MESK_MESSAGE(470, SvgEditorSelectPath);
    std::size_t path = 0;
};
struct SvgEditorSelectNode {
    MESK_MESSAGE(471, SvgEditorSelectNode);
    std::size_t path = 0;
    std::size_t node = 0;
};
struct SvgEditorDeselectNode { MESK_MESSAGE(472, SvgEditorDeselectNode); };
struct SvgEditorMoveNode {
    MESK_MESSAGE(473, SvgEditorMoveNode);
    std::size_t path = 0;
    std::size_t node = 0;
    float x = 0;
    float y = 0;
};
struct SvgEditorDragEnd {
    MESK_MESSAGE(474, SvgEditorDragEnd);
    // Belongs to the type, not to the message's data: it can be read at compile time without an
    // instance and adds nothing to the variant's size.
    static constexpr bool kChangesNothing = true;
};
struct SvgEditorInsertMidpoint {
    MESK_MESSAGE(475, SvgEditorInsertMidpoint);
    std::size_t path = 0;
    std::size_t node = 0;
};
struct SvgEditorSetNodeX {
    MESK_MESSAGE(476, SvgEditorSetNodeX);
    // Holds text as typed, so it can be empty or half a number such as "-"; it has to be parsed
    // before it can become a coordinate.
    std::string text;
};
struct SvgEditorSetNodeY {
    MESK_MESSAGE(477, SvgEditorSetNodeY);
    std::string text;
};
struct SvgEditorPan {
    MESK_MESSAGE(478, SvgEditorPan);
    float dx = 0;
    float dy = 0;
};
struct SvgEditorZoom {
    MESK_MESSAGE(479, SvgEditorZoom);
    // The default is 1 because a factor multiplies: a scale of 2 stays 2, where a default of 0
    // would collapse it.
    float factor = 1;
};
struct SvgEditorFit { MESK_MESSAGE(480, SvgEditorFit); };
struct SvgEditorSetSnap {
    MESK_MESSAGE(481, SvgEditorSetSnap);
    bool value = false;
};
struct SvgEditorSetGridStep {
    MESK_MESSAGE(482, SvgEditorSetGridStep);
    std::string text;
};
// Unlike SvgEditorInsertMidpoint, it carries no position, so it depends on a node being selected
// when it is handled.
struct SvgEditorInsertAfterSelected { MESK_MESSAGE(483, SvgEditorInsertAfterSelected); };
struct SvgEditorDeleteNode { MESK_MESSAGE(484, SvgEditorDeleteNode); };
struct SvgEditorApply { MESK_MESSAGE(485, SvgEditorApply); };
struct SvgEditorCancel { MESK_MESSAGE(486, SvgEditorCancel); };

}  // namespace msg

namespace group {
using SvgEditor = std::variant<msg::OpenSvgEditor, msg::SvgEditorSelectPath, msg::SvgEditorSelectNode, msg::SvgEditorDeselectNode, msg::SvgEditorMoveNode, msg::SvgEditorDragEnd, msg::SvgEditorInsertMidpoint, msg::SvgEditorSetNodeX, msg::SvgEditorSetNodeY, msg::SvgEditorPan, msg::SvgEditorZoom, msg::SvgEditorFit, msg::SvgEditorSetSnap, msg::SvgEditorSetGridStep, msg::SvgEditorInsertAfterSelected, msg::SvgEditorDeleteNode, msg::SvgEditorApply, msg::SvgEditorCancel>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::SvgEditor& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
