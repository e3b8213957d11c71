#include "app/welcome.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/message.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <type_traits>
#include <variant>

namespace mesk::ordra_gui {

namespace {

// The groups whose messages work on the active document's layers, history,
// selection, shapes or text, or on its canvas view: the panels, tools and
// canvas send them. Menus, files, dialogs, the dock and the settings are
// left to their own handlers, which know the welcome card.
bool edits_document(const Message& message) {
    return std::visit(
        [](const auto& group) {
            using G = std::decay_t<decltype(group)>;
            if constexpr (std::is_same_v<G, group::LiveFilters>) {
                // The Filters panel may show its forms; it applies and previews nothing.
                return std::holds_alternative<msg::ApplyFilter>(group) ||
                       std::holds_alternative<msg::ApplyFilterAlias>(group) ||
                       std::holds_alternative<msg::SetFilterPreview>(group);
            } else if constexpr (std::is_same_v<G, group::Scripts>) {
                return std::holds_alternative<msg::RunScript>(group) ||
                       std::holds_alternative<msg::RunGeneratedScript>(group);
            } else if constexpr (std::is_same_v<G, group::History>) {
                // A slider let go ends its drag wherever it began.
                return !std::holds_alternative<msg::SliderReleased>(group);
            } else if constexpr (std::is_same_v<G, group::CanvasView>) {
                return !std::holds_alternative<msg::CanvasViewportResized>(group);
            } else {
                return std::is_same_v<G, group::Layers> || std::is_same_v<G, group::Masks> ||
                       std::is_same_v<G, group::Rename> || std::is_same_v<G, group::LayerStyles> ||
                       std::is_same_v<G, group::Adjustments> || std::is_same_v<G, group::Selection> ||
                       std::is_same_v<G, group::Shapes> || std::is_same_v<G, group::TextEdit> ||
                       std::is_same_v<G, group::TextBox> || std::is_same_v<G, group::Painting> ||
                       std::is_same_v<G, group::ToolDrags> || std::is_same_v<G, group::Transform>;
            }
        },
        message.groups());
}

}  // namespace

bool document_shown(const App& app) { return !app.show_welcome && app.active_document < app.documents.size(); }

bool stopped_by_welcome(App& app, const Message& message, ui::Task& next) {
    if (document_shown(app) || !edits_document(message)) return false;
    log::debug(kAppLogTarget, "dropped on the welcome card: {}", message.name());
    next = app.finish_update();
    return true;
}

}  // namespace mesk::ordra_gui
