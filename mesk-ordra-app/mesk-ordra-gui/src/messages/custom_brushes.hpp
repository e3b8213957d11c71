#pragma once
// Messages of one handler group: custom brushes, brush editor and brush import (handled in dialogs/brush_editor/update.cpp).

#include "messages/common.hpp"
#include <expected>
#include <optional>
#include <mesk/brush_engine/brush_style.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct OpenBrushEditor { MESK_MESSAGE(132, OpenBrushEditor); };
struct CloseBrushEditor { MESK_MESSAGE(133, CloseBrushEditor); };
struct SelectBrushEditorTab {
    MESK_MESSAGE(134, SelectBrushEditorTab);
    std::size_t value = 0;
};
struct SaveCustomBrush {
    MESK_MESSAGE(159, SaveCustomBrush);
    std::string name;
};
struct BrushImportResult {
    MESK_MESSAGE(176, BrushImportResult);
    std::expected<std::vector<brush_engine::BrushPreset>, std::string> result;
};
struct OpenBrushContextMenu {
    MESK_MESSAGE(177, OpenBrushContextMenu);
    // None for a tip tile: the menu then acts on the current brush.
    std::optional<brush_engine::BrushPreset> preset;
    float x = 0;
    float y = 0;
};
struct CloseBrushContextMenu { MESK_MESSAGE(178, CloseBrushContextMenu); };
struct DeleteCustomBrush {
    MESK_MESSAGE(179, DeleteCustomBrush);
    std::string preset_id;
};

}  // namespace msg

namespace group {
using CustomBrushes = std::variant<msg::OpenBrushEditor, msg::CloseBrushEditor, msg::SelectBrushEditorTab, msg::SaveCustomBrush, msg::BrushImportResult, msg::OpenBrushContextMenu, msg::CloseBrushContextMenu, msg::DeleteCustomBrush>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::CustomBrushes& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
