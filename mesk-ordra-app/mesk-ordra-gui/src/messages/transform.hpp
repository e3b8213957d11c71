#pragma once
// Messages of one handler group: transforms and the shape drag rectangle (handled in transform/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct TransformDragStart {
    MESK_MESSAGE(284, TransformDragStart);
    float x = 0;
    float y = 0;
};
struct TransformDrag {
    MESK_MESSAGE(285, TransformDrag);
    float x = 0;
    float y = 0;
};
struct TransformDragEnd { MESK_MESSAGE(286, TransformDragEnd); };
struct TransformApply { MESK_MESSAGE(287, TransformApply); };
struct TransformCancel { MESK_MESSAGE(288, TransformCancel); };
struct ShapeDragStart {
    MESK_MESSAGE(289, ShapeDragStart);
    float x = 0;
    float y = 0;
};
struct ShapeDragUpdate {
    MESK_MESSAGE(290, ShapeDragUpdate);
    float x = 0;
    float y = 0;
};

}  // namespace msg

namespace group {
using Transform = std::variant<msg::TransformDragStart, msg::TransformDrag, msg::TransformDragEnd, msg::TransformApply, msg::TransformCancel, msg::ShapeDragStart, msg::ShapeDragUpdate>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Transform& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
