// Messages of the Escape key and touch input. Escape cancels the SVG node
// editor while it is open; the rest come with their part of the program and
// until then each message is logged and ends.
#include "app/not_built.hpp"
#include "app/app.hpp"
#include "messages/escape_touch.hpp"
#include "messages/svg_editor.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::EscapeTouch& m) {
    // Escape cancels the SVG node editor while it is open.
    if (std::holds_alternative<msg::EscapePressed>(m) && app.open_dialog == DialogKind::SvgEditor) {
        group::SvgEditor cancel{msg::SvgEditorCancel{}};
        return handle(app, cancel);
    }
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
