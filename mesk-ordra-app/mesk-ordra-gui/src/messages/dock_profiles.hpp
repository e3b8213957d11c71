/*
 * Carries dock profile requests to one handler as plain structs. Each is an alternative of the
 * DockProfiles variant, itself an alternative of MessageGroups, so Message can find its place by
 * type. A rename is either one message with both names or a series of messages, with the progress
 * kept elsewhere in between.
 */
#pragma once
// Messages of one handler group: dock layout profiles (handled in dialogs/dock_profiles/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SaveDockProfile {
    MESK_MESSAGE(420, SaveDockProfile);
    std::string name;
};
struct ApplyDockProfile {
    MESK_MESSAGE(421, ApplyDockProfile);
    std::string name;
};
// Both fields are strings filled in by position, so a swapped pair still compiles: old name first,
// new name second.
struct RenameDockProfile {
    MESK_MESSAGE(422, RenameDockProfile);
    std::string old_name;
    std::string new_name;
};
struct DeleteDockProfile {
    MESK_MESSAGE(423, DeleteDockProfile);
    std::string name;
};
struct StartDockProfileRename {
    MESK_MESSAGE(424, StartDockProfileRename);
    std::string name;
};
// Has no payload, so the profile and the typed text must come from state that outlives the earlier
// rename messages.
struct ConfirmDockProfileRename { MESK_MESSAGE(425, ConfirmDockProfileRename); };
struct CancelDockProfileRename { MESK_MESSAGE(426, CancelDockProfileRename); };
struct SetNewDockProfileName {
    MESK_MESSAGE(427, SetNewDockProfileName);
    std::string text;
};
struct SetDockProfileRenameText {
    MESK_MESSAGE(428, SetDockProfileRenameText);
    std::string text;
};
struct OpenDockProfiles { MESK_MESSAGE(429, OpenDockProfiles); };
struct CloseDockProfiles { MESK_MESSAGE(430, CloseDockProfiles); };

}  // namespace msg

namespace group {
using DockProfiles = std::variant<msg::SaveDockProfile, msg::ApplyDockProfile, msg::RenameDockProfile, msg::DeleteDockProfile, msg::StartDockProfileRename, msg::ConfirmDockProfileRename, msg::CancelDockProfileRename, msg::SetNewDockProfileName, msg::SetDockProfileRenameText, msg::OpenDockProfiles, msg::CloseDockProfiles>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::DockProfiles& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
