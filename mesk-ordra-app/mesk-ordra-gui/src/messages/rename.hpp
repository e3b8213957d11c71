#pragma once
// Messages of one handler group: layer renaming (handled in dialogs/rename_layer/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct LayerRenameStart {
    MESK_MESSAGE(57, LayerRenameStart);
    std::uint64_t layer_id = 0;
};
struct LayerRenameInput {
    MESK_MESSAGE(58, LayerRenameInput);
    std::string text;
};
struct LayerRenameConfirm { MESK_MESSAGE(59, LayerRenameConfirm); };
struct LayerRenameCancel { MESK_MESSAGE(60, LayerRenameCancel); };

}  // namespace msg

namespace group {
using Rename = std::variant<msg::LayerRenameStart, msg::LayerRenameInput, msg::LayerRenameConfirm, msg::LayerRenameCancel>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Rename& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
