#pragma once
// Messages of one handler group: inline text editing (handled in text/update.cpp).

#include <mesk/ui/editor_action.hpp>
#include <mesk/ui/keyboard.hpp>
#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct AcceptTextEdit { MESK_MESSAGE(86, AcceptTextEdit); };
struct CancelTextEdit { MESK_MESSAGE(87, CancelTextEdit); };
struct EditTextLayer {
    MESK_MESSAGE(88, EditTextLayer);
    std::uint64_t layer_id = 0;
};
struct TextContentInput {
    MESK_MESSAGE(217, TextContentInput);
    std::string text;
};
struct InlineTextEditorAction {
    MESK_MESSAGE(218, InlineTextEditorAction);
    ui::EditorAction action;
};
struct FocusInlineTextEditor { MESK_MESSAGE(219, FocusInlineTextEditor); };
struct CommitInlineText { MESK_MESSAGE(220, CommitInlineText); };
// A key (or an input method's text) that reached no widget while a text is
// typed on the canvas: the inline editor did not have the focus yet.
struct InlineTextKeyPressed {
    MESK_MESSAGE(498, InlineTextKeyPressed);
    ui::Key key;
    ui::Modifiers modifiers;
    std::string text;
};

}  // namespace msg

namespace group {
using TextEdit = std::variant<msg::AcceptTextEdit, msg::CancelTextEdit, msg::EditTextLayer, msg::TextContentInput,
                              msg::InlineTextEditorAction, msg::FocusInlineTextEditor, msg::CommitInlineText,
                              msg::InlineTextKeyPressed>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::TextEdit& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
