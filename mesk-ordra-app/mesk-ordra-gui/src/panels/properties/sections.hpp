#pragma once
// The sections of the Properties panel, each a column built from the panel's
// Input; the frame (view.cpp) picks one by the current tool.

#include "panels/properties/view.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <string>

namespace mesk::ordra_gui::panels::properties::sections {

inline const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

// A text at a size in the default font and colour.
inline ui::Text label(std::string content, float size) {
    return ui::text(std::move(content)).size(size).line_height(kLine);
}

// The body texts and a section's title in the interface font: the panel
// text size and a step larger (13 and 14 at the default setting).
inline ui::Text body_text(std::string content, const UiMetrics& m) {
    return label(std::move(content), m.panel_text_size).font(m.font);
}
inline ui::Text heading_text(std::string content, const UiMetrics& m) {
    return label(std::move(content), m.panel_text_size + 1.0f).font(m.font);
}

// A checkbox's label: the toolkit's 16 px, or the panel text size when larger.
inline float checkbox_text_size(const UiMetrics& m) { return std::max(16.0f, m.panel_text_size); }

// The sections' unlabelled checkbox: an 11-px box, 8 px from its (empty) label.
template <class F>
ui::Element small_checkbox(bool checked, F on_toggle) {
    return ui::checkbox("", checked).size(11.0f).spacing(8.0f).on_toggle(std::move(on_toggle));
}

ui::Element layer_info(const Input& in);
ui::Element brush_section(const Input& in);
ui::Element spray_section(const Input& in);
ui::Element flood_fill_section(const Input& in);
ui::Element eyedropper_section(const UiMetrics& metrics);
ui::Element vector_shape_section(const Input& in);
ui::Element vector_select_section(const Input& in);
ui::Element text_section(const Input& in);
ui::Element selection_section(const Input& in);
ui::Element magic_wand_section(const Input& in);
ui::Element red_eye_section(const ThemePalette& palette, const UiMetrics& metrics);
ui::Element spot_section(const ThemePalette& palette, const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::panels::properties::sections
