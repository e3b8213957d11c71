#pragma once
// The Rename Layer dialog: one field with the layer's name, Rename and Cancel.
// Not a DialogKind: App stacks it while a layer rename is open.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::rename_layer {

// The name field's widget id, for focusing it when the dialog opens.
inline constexpr std::string_view kNameFieldId = "rename-layer-name";

struct Input : Frame {
    std::string_view text;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::rename_layer
