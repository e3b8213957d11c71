#pragma once
// Every tooltip of the application: one text bubble look (opaque panel
// background, 1 px border, radius 5, a soft shadow), 14 px from the element,
// 7 px around the text, kept inside the window. The four builders differ in
// the element they wrap, the side and the font.

#include <mesk/ui/style.hpp>
#include <mesk/ui/tooltip.hpp>

#include <string>
#include <string_view>

namespace mesk::ui {
class Button;
class MouseArea;
class Stack;
class Text;
}  // namespace mesk::ui

namespace mesk::ordra_gui {

struct ThemePalette;
struct UiMetrics;

using TooltipSide = ui::TooltipPosition;

// The bubble's container style.
ui::BoxStyle tooltip_style(const ThemePalette& palette);

// To the right of a mouse area (the tool sidebar), default font at 12 px.
ui::Element with_tooltip_large(ui::MouseArea content, std::string_view text, const ThemePalette& palette);
// To the right of a stack (the tool palette's groups), default font at 12 px.
ui::Element tooltip_label(ui::Stack content, std::string text, const ThemePalette& palette);
// On the given side of a button, default font at 12 px.
ui::Element with_tooltip(ui::Button content, std::string text, TooltipSide side, const ThemePalette& palette);
// On the given side of a button, in the metrics' font and small size.
ui::Element with_tooltip_str(ui::Button content, std::string_view text, TooltipSide side,
                             const ThemePalette& palette, const UiMetrics& metrics);

// The one rule for a single-line text that may be narrower than its string:
// it ends in "…" when cut, and while cut its whole text shows in a tooltip
// below it (default font at 12 px). The text takes the width its
// neighbours leave.
ui::Element elided(ui::Text text, const ThemePalette& palette);

}  // namespace mesk::ordra_gui
