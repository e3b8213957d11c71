// Pasting text from the system clipboard into the inline text edit.
#include "dispatch_fixture.hpp"

#include <mesk/support/log.hpp>
#include <mesk/text/default_font.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// Returns the new layer's id. The font is loaded only when the engine lacks it, so the helper can
// be called again on the same tab.
std::uint64_t add_text_layer(DocumentTab& tab, std::string text) {
    auto& e = tab.engine;
    if (!e.has_font("default")) {
        EXPECT_TRUE(e.load_font("default", mesk::text::default_font_bytes()));
    }
    return e.create_text_layer(std::move(text), "default", 20.0f, 4.0f, 4.0f, 0xFF000000u, 0.0f,
                               mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
}

}  // namespace

TEST(PasteText, ReadsTheClipboardAndStartsAnEditHoldingTheText) {
    App app = app_with_canvas(64, 32);
    ui::MemoryClipboard clipboard;
    clipboard.write("Hello");
    // The PasteText update does not change the edit itself: it returns a step that reads the
    // clipboard. The test runs that step against the memory clipboard and feeds the answer back as
    // a second message.
    const auto answer = ready_message<msg::PasteTextResult>(run_clipboard_step(app.update(msg::PasteText{}), clipboard));
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->result.has_value());
    EXPECT_EQ(answer->result->value_or(""), "Hello");

    const auto layers = app.active_tab().engine.document.layers.size();
    // With no edit running, the result opens one and needs no further task.
    EXPECT_TRUE(app.update(msg::PasteTextResult{*answer}).is_none());
    const auto& edit = app.active_tab().text_edit;
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "Hello");
    // The text is held twice, as the plain string and in the editor's content; both have to agree.
    EXPECT_EQ(edit->content.text(), "Hello");
    // The default text settings, and no layer made by the paste itself.
    EXPECT_EQ(edit->font, "default");
    EXPECT_EQ(edit->size, 24.0f);
    EXPECT_FALSE(edit->layer());
    // A layer made by the paste would show up here as a higher count.
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(PasteText, AppendsToTheRunningEditAndRerendersItsLayer) {
    App app = app_with_canvas(200, 80);
    DocumentTab& tab = app.active_tab();
    const std::uint64_t id = add_text_layer(tab, "ab");
    ASSERT_NE(id, 0u);
    const auto before = tab.engine.document.layer_info(id)->width;
    // The edit is built by hand from the layer's stored text, and editing_layer_id ties it to that
    // layer. Without the id the paste would have no layer to write back to.
    InlineTextEdit edit = inline_text_editor_content(*tab.engine.text_layer_data(id));
    edit.editing_layer_id = id;
    tab.text_edit = edit;

    app.update(msg::PasteTextResult{std::optional<std::string>("cdefgh")});
    EXPECT_EQ(tab.text_edit->text, "abcdefgh");
    EXPECT_EQ(tab.text_edit->content.text(), "abcdefgh");
    EXPECT_EQ(tab.engine.text_layer_data(id)->text, "abcdefgh");
    // Six more letters must widen the layer, which shows that its pixels were rendered again and
    // not just its text replaced.
    EXPECT_GT(tab.engine.document.layer_info(id)->width, before);
    EXPECT_TRUE(tab.unsaved());
}

TEST(PasteText, AnEmptyClipboardOrAnErrorChangesNothing) {
    App app = app_with_canvas(32, 32);
    // The capture has to exist before the updates whose log lines it is asked about.
    mesk::log::Capture capture;
    ui::MemoryClipboard empty;
    const auto answer = ready_message<msg::PasteTextResult>(run_clipboard_step(app.update(msg::PasteText{}), empty));
    ASSERT_TRUE(answer);
    app.update(msg::PasteTextResult{*answer});
    EXPECT_TRUE(capture.contains("Clipboard is empty"));
    // A failed read is logged and also shown to the user, unlike the empty clipboard above, which
    // is checked only in the log.
    app.update(msg::PasteTextResult{std::unexpected(std::string("no owner"))});
    EXPECT_TRUE(capture.contains("Clipboard error: no owner"));
    EXPECT_FALSE(app.active_tab().text_edit);
    // A clipboard that could not be read is said in the window too.
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Could not paste the text: no owner");
}
