#pragma once
// Messages of one handler group: text box handle drags (handled in text/update.cpp).

#include "messages/common.hpp"
#include <mesk/protocol/transform_handle.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct TextBoxHandlePressed {
    MESK_MESSAGE(221, TextBoxHandlePressed);
    float x = 0;
    float y = 0;
    protocol::TransformHandle handle{};
};
struct TextBoxDragged {
    MESK_MESSAGE(222, TextBoxDragged);
    float x = 0;
    float y = 0;
};
struct TextBoxReleased { MESK_MESSAGE(223, TextBoxReleased); };

}  // namespace msg

namespace group {
using TextBox = std::variant<msg::TextBoxHandlePressed, msg::TextBoxDragged, msg::TextBoxReleased>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::TextBox& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
