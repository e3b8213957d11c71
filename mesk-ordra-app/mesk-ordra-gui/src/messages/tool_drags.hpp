/*
 * Turns pointer input for the lasso, polygon, gradient and crop tools into messages for one
 * handler. Gradient and crop drags run start, drag, end; crop also has separate apply and cancel
 * messages.
 */
#pragma once
// Messages of one handler group: lasso, polygon, gradient and crop (handled in painting/tool_drags/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

// Lasso and polygon have no start message, so the first point after a finish has to be recognised
// from the points already collected.
struct LassoPoint {
    MESK_MESSAGE(320, LassoPoint);
    float x = 0;
    float y = 0;
};
struct LassoFinish { MESK_MESSAGE(321, LassoFinish); };
struct PolygonPoint {
    MESK_MESSAGE(322, PolygonPoint);
    float x = 0;
    float y = 0;
};
struct PolygonFinish { MESK_MESSAGE(323, PolygonFinish); };
struct GradientDragStart {
    MESK_MESSAGE(324, GradientDragStart);
    float x = 0;
    float y = 0;
};
struct GradientDrag {
    MESK_MESSAGE(325, GradientDrag);
    float x = 0;
    float y = 0;
};
// Carries no position, so the end point is the one from the last GradientDrag, or from the start
// if the pointer never moved.
struct GradientDragEnd { MESK_MESSAGE(326, GradientDragEnd); };
struct CropDragStart {
    MESK_MESSAGE(327, CropDragStart);
    float x = 0;
    float y = 0;
};
struct CropDrag {
    MESK_MESSAGE(328, CropDrag);
    float x = 0;
    float y = 0;
};
struct CropDragEnd { MESK_MESSAGE(329, CropDragEnd); };
// Carries no rectangle: it relies on the one left by the crop drag, so that has to outlive
// CropDragEnd.
struct ApplyCrop { MESK_MESSAGE(330, ApplyCrop); };
struct CancelCrop { MESK_MESSAGE(331, CancelCrop); };

}  // namespace msg

namespace group {
using ToolDrags = std::variant<msg::LassoPoint, msg::LassoFinish, msg::PolygonPoint, msg::PolygonFinish, msg::GradientDragStart, msg::GradientDrag, msg::GradientDragEnd, msg::CropDragStart, msg::CropDrag, msg::CropDragEnd, msg::ApplyCrop, msg::CancelCrop>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::ToolDrags& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
