/*
 * Carries menu and command search input to one handler. Search text and selection steps arrive as
 * separate messages, and PaletteActivate has no payload, so the current query and selection must
 * be kept outside these structs.
 */
#pragma once
// Messages of one handler group: menus and command search (handled in menus/update.cpp).

#include "menus/menu_action.hpp"
#include "menus/menu_id.hpp"
#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct ToggleMenu {
    MESK_MESSAGE(403, ToggleMenu);
    MenuId menu{};
};
struct Dismiss { MESK_MESSAGE(404, Dismiss); };
struct PaletteQueryChanged {
    MESK_MESSAGE(405, PaletteQueryChanged);
    std::string text;
};
struct OpenPalette { MESK_MESSAGE(406, OpenPalette); };
// The step is signed, so one message serves both directions: 1 and -1 are opposite moves.
struct PaletteMoveSelection {
    MESK_MESSAGE(407, PaletteMoveSelection);
    std::int32_t step = 0;
};
struct PaletteActivate { MESK_MESSAGE(408, PaletteActivate); };
struct RunMenuItem {
    MESK_MESSAGE(409, RunMenuItem);
    MenuAction action;
};
struct ClosePalette { MESK_MESSAGE(410, ClosePalette); };
// Has the same payload as RunMenuItem but is a separate type with its own number, because decoding
// goes by type and dispatch by number.
struct MenuCommand {
    MESK_MESSAGE(411, MenuCommand);
    MenuAction action;
};

}  // namespace msg

namespace group {
using Menus = std::variant<msg::ToggleMenu, msg::Dismiss, msg::PaletteQueryChanged, msg::OpenPalette, msg::PaletteMoveSelection, msg::PaletteActivate, msg::RunMenuItem, msg::ClosePalette, msg::MenuCommand>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Menus& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
