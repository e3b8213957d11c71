/*
 * Carries single preference changes as messages, so that one handler can take them through the
 * Preferences variant. Setters hold the new value, while the toggles hold nothing and so depend on
 * the current state. The structs check no ranges and accept any value their field type can hold.
 * Message numbers are not contiguous in this group, and each must stay unique across all groups
 * because dispatch is keyed by it.
 */
#pragma once
// Messages of one handler group: preferences and themes (handled in dialogs/preferences/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

// Number 419 lies apart from most of the group, so the sorted message table lists it just before
// the dock profile messages, which start at 420.
struct SelectThemePreset {
    MESK_MESSAGE(419, SelectThemePreset);
    std::uint8_t preset = 0;
};
struct Ignored {
    MESK_MESSAGE(433, Ignored);
    // Its presence alone marks the message as a no-op; the value is not read by the message
    // tables.
    static constexpr bool kChangesNothing = true;
};
struct SetUiFontSize {
    MESK_MESSAGE(434, SetUiFontSize);
    float value = 0;
};
struct SetPanelFontSize {
    MESK_MESSAGE(435, SetPanelFontSize);
    float value = 0;
};
struct SetUiFontFamily {
    MESK_MESSAGE(436, SetUiFontFamily);
    std::string text;
};
struct SetUiFontWeight {
    MESK_MESSAGE(437, SetUiFontWeight);
    std::string text;
};
struct ToggleNativeDecorations { MESK_MESSAGE(438, ToggleNativeDecorations); };
struct ToggleDebugMode { MESK_MESSAGE(439, ToggleDebugMode); };
struct SetComfyUrl {
    MESK_MESSAGE(440, SetComfyUrl);
    std::string text;
};
struct SetAiServerUrl {
    MESK_MESSAGE(441, SetAiServerUrl);
    std::string text;
};
struct ToggleAiAutoConnect { MESK_MESSAGE(442, ToggleAiAutoConnect); };
// Same payload as SelectThemePreset, yet a distinct message with its own number, so the two can be
// handled differently.
struct SetThemePreset {
    MESK_MESSAGE(443, SetThemePreset);
    std::uint8_t preset = 0;
};
struct SelectPreferencesTab {
    MESK_MESSAGE(444, SelectPreferencesTab);
    std::size_t page = 0;
};
struct ToggleCanvasBg { MESK_MESSAGE(445, ToggleCanvasBg); };
struct TogglePressureSensitivity { MESK_MESSAGE(446, TogglePressureSensitivity); };
struct ToggleSelectionAntiAlias { MESK_MESSAGE(447, ToggleSelectionAntiAlias); };
struct SavePreferences { MESK_MESSAGE(448, SavePreferences); };
struct ToggleShowLayerNames { MESK_MESSAGE(449, ToggleShowLayerNames); };
struct SetCanvasBg {
    MESK_MESSAGE(450, SetCanvasBg);
    // Holds 0 to 255. A larger number cast to this type wraps, so 256 becomes 0, the same as the
    // default.
    std::uint8_t value = 0;
};
// The field names no unit, unlike SetScriptTimeLimit, which counts in seconds.
struct SetAutoSaveInterval {
    MESK_MESSAGE(451, SetAutoSaveInterval);
    std::uint32_t value = 0;
};
struct ToggleScrollInvert { MESK_MESSAGE(452, ToggleScrollInvert); };
struct ResetPreferences { MESK_MESSAGE(453, ResetPreferences); };
struct ToggleTheme { MESK_MESSAGE(468, ToggleTheme); };
struct SetScriptTimeLimit {
    MESK_MESSAGE(497, SetScriptTimeLimit);
    std::uint32_t seconds = 0;
};

}  // namespace msg

namespace group {
using Preferences =
    std::variant<msg::SelectThemePreset, msg::Ignored, msg::SetUiFontSize, msg::SetPanelFontSize, msg::SetUiFontFamily,
                 msg::SetUiFontWeight, msg::ToggleNativeDecorations, msg::ToggleDebugMode, msg::SetComfyUrl,
                 msg::SetAiServerUrl, msg::ToggleAiAutoConnect, msg::SetThemePreset, msg::SelectPreferencesTab,
                 msg::ToggleCanvasBg, msg::TogglePressureSensitivity, msg::ToggleSelectionAntiAlias,
                 msg::SavePreferences, msg::ToggleShowLayerNames, msg::SetCanvasBg, msg::SetAutoSaveInterval,
                 msg::ToggleScrollInvert, msg::ResetPreferences, msg::ToggleTheme, msg::SetScriptTimeLimit>;
}  // namespace group

namespace handlers {
// Overloads of handle differ by the group variant, so a message moved to another group reaches
// that group's overload instead.
ui::Task handle(App& app, group::Preferences& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
