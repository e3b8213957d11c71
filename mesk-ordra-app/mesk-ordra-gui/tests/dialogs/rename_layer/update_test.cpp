// The Rename Layer dialog's view: the field, and Rename only for a name that
// is not blank.
#include "dialogs/dialog_picture.hpp"
#include "test_support.hpp"
#include "dialogs/rename_layer/view.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// The same view is built for names on both sides of the rule, and the rule is read off the view
// itself: a press on Rename is possible exactly when find_button gives a button.
TEST(RenameLayerDialog, RenameIsPressableOnlyForANameThatIsNotBlank) {
    struct Case {
        std::string text;
        bool pressable;
    };
    // Spaces around a real name do not make it blank, so "  Sky layer  " can be confirmed. The
    // last case is U+3000, the ideographic space, followed by a tab: blank covers Unicode white
    // space too, not just the ASCII space.
    for (const Case& c : {Case{"Sky", true}, Case{"  Sky layer  ", true}, Case{"", false}, Case{"   ", false},
                          Case{"\u3000\t", false}}) {
        const ui::Element view = dialogs::rename_layer::view({{kPalette, 0, 0}, c.text});
        SCOPED_TRACE(c.text);
        const ui::Button* rename = ui::find_button(view, "Rename");
        EXPECT_EQ(rename != nullptr, c.pressable);
        if (rename) {
            EXPECT_TRUE(rename->message()->as<msg::LayerRenameConfirm>());
        }
        // The word must still stand in the view's text for a blank name, when find_button gives
        // null.
        EXPECT_NE(ui::text_content(view).find("Rename"), std::string::npos);
        EXPECT_TRUE(ui::find_button(view, "Cancel")->message()->as<msg::LayerRenameCancel>());
    }
}

TEST(RenameLayerDialog, TheFieldShowsTheNameAndSendsEveryEditUnchanged) {
    const ui::Element view = dialogs::rename_layer::view({{kPalette, 0, 0}, "Background"});
    const auto inputs = ui::find_all<ui::TextInput>(view);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->value(), "Background");
    // The spaces at both ends and inside must arrive as typed; trimming here would change the text
    // under the user's hands while they type.
    const auto edit = inputs[0]->message_for_input("  Back ground ");
    ASSERT_TRUE(edit && edit->as<msg::LayerRenameInput>());
    EXPECT_EQ(edit->as<msg::LayerRenameInput>()->text, "  Back ground ");
    // Submitting the field sends the same message as pressing Rename.
    ASSERT_TRUE(inputs[0]->submit_message());
    EXPECT_TRUE(inputs[0]->submit_message()->as<msg::LayerRenameConfirm>());
    test::write_dialog_picture(view, {800, 500}, "rename-layer");
    test::write_dialog_picture(dialogs::rename_layer::view({{kPalette, 0, 0}, "  "}), {800, 500}, "rename-layer-blank");
}

}  // namespace
