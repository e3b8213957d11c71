// The AI Script Generator's view as data: which buttons act when, the output
// area and the message line.
#include "panels/ai_script/view.hpp"

#include "messages/scripts.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

// The same palette goes into the view and into the error colour check, so the two can be compared
// directly.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// Holds the panel's state with the startup values as defaults, so a test sets just the fields it
// is about and calls show() again after each change.
struct Fields {
    std::string prompt;
    std::string output;
    std::string base_url = "http://127.0.0.1:11434";
    std::string model = "qwen2.5:7b";
    bool generating = false;
    std::optional<std::string> error;
    std::optional<std::string> status;

    // The values are passed by position, so their order has to follow the members of the view's
    // input type.
    ui::Element show() const {
        return panels::ai_script::view({}, {prompt, output, base_url, model, generating, error, status, kPalette, {}, 13});
    }
};

// A missing button records a failure and also yields false. To check that a button is absent, call
// find_button directly, as done for "Generate Script" below.
bool enabled(const ui::Element& v, std::string_view label) {
    const ui::Button* b = ui::find_button(v, label);
    EXPECT_TRUE(b) << label;
    return b && b->is_enabled();
}

}  // namespace

TEST(AiScriptView, AtStartOnlyGenerateClearAndTheProvidersAct) {
    // The temporary Fields is gone after this line while the element is still read, so the view
    // must keep its own copies of the texts.
    const ui::Element v = Fields{}.show();
    const std::string all = ui::text_content(v);
    // Compares the whole panel text, in order and joined by single spaces, so an added, renamed or
    // moved label shows here. Placeholders and values of the text inputs are not part of it.
    EXPECT_EQ(all,
              "AI Script Generator Provider Ollama Claude OpenAI Model discovery is unavailable; enter the exact "
              "provider model ID. Generate Script Clear Generated script will appear here... Run Script To Editor Copy "
              "Output");
    EXPECT_TRUE(enabled(v, "Generate Script"));
    EXPECT_TRUE(enabled(v, "Clear"));
    EXPECT_FALSE(enabled(v, "Run Script"));
    EXPECT_FALSE(enabled(v, "To Editor"));
    EXPECT_FALSE(enabled(v, "Copy Output"));
    // The label is capitalised but the message carries the lower-case id, which App::update
    // matches exactly.
    EXPECT_EQ(ui::find_button(v, "Claude")->message()->as<msg::ScriptGenProviderSelected>()->text, "claude");
    const auto inputs = ui::find_all<ui::TextInput>(v);
    // The inputs come in the order they appear in the panel: address, model, description.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]->placeholder(), "Base URL");
    EXPECT_EQ(inputs[0]->value(), "http://127.0.0.1:11434");
    EXPECT_EQ(inputs[1]->placeholder(), "Model");
    EXPECT_EQ(inputs[1]->value(), "qwen2.5:7b");
    EXPECT_EQ(inputs[2]->placeholder(), "Describe what to draw...");
    // Builds the message that typing "sky" would send, without a window or an input event.
    EXPECT_EQ(inputs[2]->message_for_input("sky")->as<msg::ScriptGenPromptChanged>()->text, "sky");
}

TEST(AiScriptView, ButtonsAndMessageLineByState) {
    Fields f;
    f.output = "layer Sky";
    f.status = "Generated script validated and is ready to run.";
    ui::Element v = f.show();
    EXPECT_TRUE(enabled(v, "Run Script"));
    EXPECT_TRUE(enabled(v, "To Editor"));
    EXPECT_TRUE(enabled(v, "Copy Output"));
    // One search string covers the order as well: output first, then the message line, then the
    // buttons.
    EXPECT_NE(ui::text_content(v).find("layer Sky Generated script validated and is ready to run. Run Script"),
              std::string::npos);

    // While generating: no Generate, no Run; the output can still be handed on.
    f.generating = true;
    v = f.show();
    EXPECT_FALSE(ui::find_button(v, "Generate Script"));
    EXPECT_FALSE(enabled(v, "Generating..."));
    EXPECT_FALSE(enabled(v, "Run Script"));
    EXPECT_TRUE(enabled(v, "To Editor"));
    EXPECT_TRUE(enabled(v, "Copy Output"));

    // An error hides the status.
    f.generating = false;
    // The status from above is still set, so its text is missing below because the error takes its
    // place.
    f.error = "Network failure: refused";
    v = f.show();
    const std::string all = ui::text_content(v);
    EXPECT_NE(all.find("Error: Network failure: refused"), std::string::npos);
    EXPECT_EQ(all.find("ready to run"), std::string::npos);
    // The search above has shown that the error text is there; this loop finds its Text widget to
    // check the colour.
    for (const auto* t : ui::find_all<ui::Text>(v))
        if (t->content().starts_with("Error: ")) {
            EXPECT_EQ(t->text_color(), kPalette.error);
        }
}
