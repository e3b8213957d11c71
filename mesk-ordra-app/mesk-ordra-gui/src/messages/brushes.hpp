#pragma once
// Messages of one handler group: brush choice, categories and size (handled in panels/brushes/update.cpp).

#include "messages/common.hpp"
#include <mesk/brush_engine/brush_style.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct SelectBrushStyle {
    MESK_MESSAGE(112, SelectBrushStyle);
    BrushType brush_type = BrushType::Default;
};
struct SelectBrushPreset {
    MESK_MESSAGE(113, SelectBrushPreset);
    brush_engine::BrushPreset preset;
};
struct ToggleBrushCategoryList { MESK_MESSAGE(114, ToggleBrushCategoryList); };
struct SelectBrushCategory {
    MESK_MESSAGE(115, SelectBrushCategory);
    std::uint8_t category = 0;
};
struct SetToolSize {
    MESK_MESSAGE(116, SetToolSize);
    float size = 0;
};
struct AdjustBrushSize {
    MESK_MESSAGE(117, AdjustBrushSize);
    float step = 0;
};

}  // namespace msg

namespace group {
using Brushes = std::variant<msg::SelectBrushStyle, msg::SelectBrushPreset, msg::ToggleBrushCategoryList, msg::SelectBrushCategory, msg::SetToolSize, msg::AdjustBrushSize>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Brushes& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
