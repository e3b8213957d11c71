#pragma once
// Messages of one handler group: live filters and dialog opening (handled in panels/filters/update.cpp).

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include "dialogs/dialog_kind.hpp"
#include "dialogs/filter_dialog_kind.hpp"
#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SelectFilter {
    MESK_MESSAGE(225, SelectFilter);
    FilterDialogKind kind = FilterDialogKind::None;
};
struct ApplyFilter { MESK_MESSAGE(226, ApplyFilter); };
struct ResetFilterParams { MESK_MESSAGE(227, ResetFilterParams); };
struct SetFilterParam {
    MESK_MESSAGE(228, SetFilterParam);
    std::string key;
    // Shared so that the message header need not pull in the JSON library.
    std::shared_ptr<const nlohmann::json> value;
};
struct SetFilterPreview {
    MESK_MESSAGE(229, SetFilterPreview);
    bool on = false;
};
struct ApplyFilterAlias { MESK_MESSAGE(230, ApplyFilterAlias); };
struct CancelFilterPreview { MESK_MESSAGE(231, CancelFilterPreview); };
struct ToggleFilterGroup {
    MESK_MESSAGE(232, ToggleFilterGroup);
    std::string group;
};
struct OpenDialog {
    MESK_MESSAGE(233, OpenDialog);
    DialogKind dialog;
};

}  // namespace msg

namespace group {
using LiveFilters = std::variant<msg::SelectFilter, msg::ApplyFilter, msg::ResetFilterParams, msg::SetFilterParam, msg::SetFilterPreview, msg::ApplyFilterAlias, msg::CancelFilterPreview, msg::ToggleFilterGroup, msg::OpenDialog>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::LiveFilters& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
