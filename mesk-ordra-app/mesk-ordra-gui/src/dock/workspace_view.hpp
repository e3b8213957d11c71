#pragma once
// The Canvas panel's document workspace: the strip of document tabs above
// the canvas, or the welcome card once the last document was closed.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>
#include <mesk/ui/message.hpp>

#include <span>
#include <string_view>

namespace mesk::ordra_gui::dock {

struct DocumentLabel {
    std::string_view name;
    bool unsaved = false;
};

// One tab per document (select, close with its tooltip), then "+".
ui::Element document_tabs(std::span<const DocumentLabel> documents, std::size_t active, const ThemePalette& palette,
                          const UiMetrics& metrics);
// The strip's height: a tab's line (1.3 of the interface text), its padding
// and the strip's frame. A panel floating over the canvas starts below it.
float document_tab_strip_height(const UiMetrics& metrics);
// The tab strip above the canvas element.
ui::Element document_workspace(std::span<const DocumentLabel> documents, std::size_t active, ui::Element canvas,
                               const ThemePalette& palette, const UiMetrics& metrics);
ui::Element welcome_placeholder(const ThemePalette& palette);
ui::Element welcome_button(const ThemePalette& palette, std::string_view label, ui::Msg message);

}  // namespace mesk::ordra_gui::dock
