/*
 * Builds a panel's body by calling the content function of its row, once the id and the need for a
 * document have been checked.
 */
#include "dock/panel_content.hpp"

#include "app/app.hpp"
#include "dock/panel_row.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/control_text.hpp"

#include <mesk/ui/default_text_size.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/touch_guard.hpp>

namespace mesk::ordra_gui::dock {

namespace {

// A panel with nothing to show names itself.
ui::Element named_body(PanelId panel) {
    return ui::column(ui::text(std::string(title(panel))).size(13.0f)).padding(ui::Padding(4.0f));
}

}  // namespace

ui::Element panel_content(PanelId panel, const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    // This check must precede panel_row, which indexes the table without a range check. Such an id
    // has an empty title, so its body is an empty text.
    if (!is_panel(panel)) return ui::touch_guard(named_body(panel));
    const PanelRow& row = panel_row(panel);
    ui::Element body = row.needs_document && app.documents.empty() ? named_body(panel)
                                                                    : row.content(app, palette, metrics);
    // The Canvas leaves before the wrapping, so neither the panel text size nor the touch guard
    // applies to it.
    if (panel == PanelId::Canvas) return body;
    return ui::touch_guard(ui::default_text_size(panel_control_text_size(metrics.panel_text_size), std::move(body)));
}

}  // namespace mesk::ordra_gui::dock
