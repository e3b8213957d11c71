// Messages of the inline text editing. The focus step is built here; the
// editing handlers come with that part of the program, and until then each
// of their messages is logged and ends.
#include "app/app.hpp"
#include "app/not_built.hpp"
#include "canvas/inline_text_editor.hpp"
#include "document/document_tab.hpp"
#include "messages/text_edit.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

// Sent shortly after an inline edit began, once the canvas shows the editor.
ui::Task text_edit(App& app, msg::FocusInlineTextEditor&) {
    if (app.documents.empty() || !app.active_tab().text_edit) return app.finish_update();
    return canvas::focus_inline_text_editor();
}

template <class M>
ui::Task text_edit(App& app, M& message) {
    return not_built(app, message);
}

}  // namespace

ui::Task handle(App& app, group::TextEdit& m) {
    return std::visit([&](auto& message) { return text_edit(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
