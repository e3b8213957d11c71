#pragma once
// Messages of one handler group: script panel text (handled in panels/script/update.cpp).

#include "messages/common.hpp"
#include <mesk/ui/editor_action.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct ScriptEditorAction {
    MESK_MESSAGE(332, ScriptEditorAction);
    ui::EditorAction action;
};
struct SetScriptText {
    MESK_MESSAGE(333, SetScriptText);
    std::string text;
};

}  // namespace msg

namespace group {
using ScriptText = std::variant<msg::ScriptEditorAction, msg::SetScriptText>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::ScriptText& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
