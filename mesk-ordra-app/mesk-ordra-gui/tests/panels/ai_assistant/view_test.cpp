// The AI Assistant panel's view as data: the tabs, the chat tab's controls
// and which are enabled when, the message list, and the server tab.
#include "panels/ai_assistant/view.hpp"
#include "view_finders.hpp"

#include "messages/chat.hpp"
#include "settings/app_settings.hpp"
#include "ui_driver.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

#include <limits>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using mesk::assistant::AiChatState;

namespace {

const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// The panel laid out in a pane of `width`, so that the parts built from the
// width they get are there to inspect.
ui::Element show_in(float width, const AiChatState& chat, std::uint64_t tab = 1,
                    ComfyUiStatus status = ComfyUiStatus::Unknown, std::string_view url = kComfyUiDefaultUrl) {
    ui::Element v = panels::ai_assistant::view({}, {chat, tab, url, status, kPalette, default_ui_metrics()});
    test::UiDriver laid_out({width, 700}, v);
    return v;
}

ui::Element show(const AiChatState& chat, std::uint64_t tab = 1, ComfyUiStatus status = ComfyUiStatus::Unknown,
                 std::string_view url = kComfyUiDefaultUrl) {
    return show_in(600, chat, tab, status, url);
}

bool enabled(const ui::Element& v, std::string_view label) {
    const ui::Button* b = ui::find_button(v, label);
    EXPECT_TRUE(b) << label;
    return b && b->is_enabled();
}

using mesk::ordra_gui::test::text_named;

}  // namespace

TEST(AiAssistantView, OpensOnTheChatWithTheWelcomeCard) {
    const AiChatState chat = mesk::assistant::ai_assistant_defaults();
    const ui::Element v = show(chat);
    const std::string all = ui::text_content(v);
    EXPECT_TRUE(all.starts_with("ComfyUI AI Chat Provider: Ollama Claude OpenAI URL:")) << all;
    EXPECT_NE(all.find("AI Creative Assistant Hello! I am your AI Drawing Partner. Ask me to paint landscapes, add "
                       "details, apply blur filters, or manipulate layers!"),
              std::string::npos);
    EXPECT_EQ(ui::find_button(v, "AI Chat")->style_for(ui::ButtonStatus::Active).background, kPalette.accent);
    EXPECT_EQ(ui::find_button(v, "ComfyUI")->style_for(ui::ButtonStatus::Active).background, kPalette.pressed_bg);
    EXPECT_EQ(ui::find_button(v, "ComfyUI")->message()->as<msg::SelectAiTab>()->tab, 0u);
    EXPECT_EQ(ui::find_button(v, "Ollama")->style_for(ui::ButtonStatus::Active).background, kPalette.accent);
    EXPECT_EQ(ui::find_button(v, "Claude")->style_for(ui::ButtonStatus::Active).background, kPalette.hover_bg);
    EXPECT_EQ(ui::find_button(v, "Claude")->message()->as<msg::SelectChatProvider>()->text, "Claude");

    const auto inputs = ui::find_all<ui::TextInput>(v);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]->value(), "http://127.0.0.1:11434");
    EXPECT_EQ(inputs[0]->placeholder(), "http://127.0.0.1:11434");
    EXPECT_EQ(inputs[1]->value(), "qwen2.5:latest");
    EXPECT_EQ(inputs[2]->placeholder(), "Ask the AI assistant...");
    EXPECT_EQ(inputs[2]->message_for_input("hi")->as<msg::ChatInputChanged>()->text, "hi");
    EXPECT_FALSE(inputs[2]->submit_message());  // Enter sends nothing

    // The switches show their value and send its opposite.
    const auto switches_off = ui::find_button(v, "OFF");
    ASSERT_TRUE(switches_off);
    EXPECT_EQ(switches_off->message()->as<msg::ToggleChatReasoning>()->value, true);
    EXPECT_EQ(ui::find_button(v, "ON")->message()->as<msg::ToggleChatCanvasContext>()->value, false);
}

TEST(AiAssistantView, WhichInputButtonsAreEnabled) {
    struct Case {
        const char* input;
        bool streaming;
        bool has_messages;
        bool send, cancel, copy;
    };
    const Case cases[] = {
        {"", false, false, false, false, false},
        {"   ", false, false, false, false, false},
        {" hi ", false, false, true, false, false},
        {"hi", true, false, false, true, true},
        {"", false, true, false, false, true},
    };
    for (const auto& c : cases) {
        AiChatState chat = mesk::assistant::ai_assistant_defaults();
        chat.input = c.input;
        chat.is_streaming = c.streaming;
        if (c.has_messages) chat.messages.push_back({"user", "x", false});
        const ui::Element v = show(chat);
        EXPECT_EQ(enabled(v, "Send"), c.send) << c.input << c.streaming;
        EXPECT_EQ(enabled(v, "Cancel"), c.cancel) << c.input << c.streaming;
        EXPECT_EQ(enabled(v, "Copy all"), c.copy) << c.input << c.streaming;
        EXPECT_TRUE(enabled(v, "Clear"));
    }
}

TEST(AiAssistantView, TheConversationInOrderWithTheLiveReply) {
    AiChatState chat = mesk::assistant::ai_assistant_defaults();
    chat.messages = {{"user", "paint a lake", false},
                     {"tool", "\xF0\x9F\x94\xA7 create_layer: Created layer 'Lake'", false},
                     {"assistant", "Done.", false},
                     {"assistant", "I thought about it", true},
                     {"user", "more", false}};
    chat.is_streaming = true;
    chat.streaming_content = "Work";
    chat.streaming_reasoning = "hmm";
    const std::string list_start = "You paint a lake";

    std::string all = ui::text_content(show(chat));
    EXPECT_NE(all.find("You paint a lake \xF0\x9F\x94\xA7 create_layer: Created layer 'Lake' AI Done. Reasoning I thought "
                       "about it You more Work ... AI is thinking..."),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("Deep Thoughts:"), std::string::npos);  // the switch is off
    EXPECT_EQ(all.find("AI Creative Assistant"), std::string::npos);

    chat.show_reasoning = true;
    all = ui::text_content(show(chat));
    EXPECT_NE(all.find("You more Deep Thoughts: hmm Work ... AI is thinking..."), std::string::npos) << all;

    // After the end nothing streams: the live reasoning stays while shown.
    chat.is_streaming = false;
    all = ui::text_content(show(chat));
    EXPECT_NE(all.find("You more Deep Thoughts: hmm Send"), std::string::npos) << all;
    EXPECT_EQ(all.find("AI is thinking"), std::string::npos);
    EXPECT_EQ(all.find("Work"), std::string::npos);

    const ui::Element v = show(chat);
    EXPECT_EQ(text_named(v, "You")->text_color(), kPalette.accent);
    EXPECT_EQ(text_named(v, "AI")->text_color(), kPalette.success);
    EXPECT_EQ(text_named(v, "\xF0\x9F\x94\xA7 create_layer: Created layer 'Lake'")->text_color(), kPalette.accent);
}

TEST(AiAssistantView, TheImageServerTab) {
    const AiChatState chat = mesk::assistant::ai_assistant_defaults();
    const ui::Element v = show(chat, 0);
    const std::string all = ui::text_content(v);
    EXPECT_NE(all.find("ComfyUI Pipeline Connect to a running ComfyUI instance to run stable diffusion pipelines and AI "
                       "image generation. Server URL: Check Status Status: Unknown Pipeline playback and node graph "
                       "editing will be added in a future update."),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("Provider:"), std::string::npos);
    EXPECT_TRUE(ui::find_button(v, "Check Status")->message()->as<msg::CheckImageServerStatus>());
    const auto inputs = ui::find_all<ui::TextInput>(v);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->value(), "http://127.0.0.1:8188");
    EXPECT_EQ(inputs[0]->placeholder(), "http://127.0.0.1:8188");
    EXPECT_EQ(inputs[0]->message_for_input("")->as<msg::ImageServerUrlChanged>()->text, "");
    EXPECT_EQ(text_named(v, "Unknown")->text_color(), kPalette.text_muted);

    const ui::Element running = show(chat, 0, ComfyUiStatus::Running, "");
    EXPECT_EQ(text_named(running, "Running")->text_color(), kPalette.success);
    // Any tab value but 0 is the chat.
    EXPECT_NE(ui::text_content(show(chat, 7)).find("Provider:"), std::string::npos);
}

TEST(AiAssistantView, TextSizesFollowTheFontSettings) {
    AppSettings settings;
    settings.panel_font_size = 20.0f;
    settings.ui_font_size = std::numeric_limits<float>::quiet_NaN();
    const AiChatState chat = mesk::assistant::ai_assistant_defaults();
    const ui::Element v = panels::ai_assistant::view(
        {}, {chat, 1, kComfyUiDefaultUrl, ComfyUiStatus::Unknown, kPalette, settings.ui_metrics()});
    EXPECT_EQ(text_named(v, "Provider:")->text_size(), 20.0f);                              // label
    EXPECT_EQ(text_named(v, "Hello! I am your AI Drawing Partner.")->text_size(), 14.0f);  // body
    EXPECT_EQ(text_named(v, "AI Creative Assistant")->text_size(), 21.0f);                 // heading
    EXPECT_EQ(text_named(v, "OFF")->text_size(), 19.0f);                                   // small
}

// The input field keeps room to type in a narrow pane: there the four buttons
// go below it instead of squeezing it to nothing beside them.
TEST(AiAssistantView, TheInputFieldKeepsItsLineInANarrowPane) {
    AiChatState chat = mesk::assistant::ai_assistant_defaults();
    chat.input = "a house";
    for (const float width : {220.0f, 600.0f}) {
        SCOPED_TRACE(width);
        const ui::Element v = show_in(width, chat);
        const ui::ShrinkResponsive* holder = nullptr;
        for (const auto* r : ui::find_all<ui::ShrinkResponsive>(v))
            if (!ui::find_all<ui::TextInput>(r->child_elements().front()).empty()) holder = r;
        ASSERT_TRUE(holder);
        const ui::Element& content = holder->child_elements().front();
        const bool wide = width >= 400.0f;
        EXPECT_EQ(content.as<ui::Row>() != nullptr, wide);
        EXPECT_EQ(content.as<ui::Column>() != nullptr, !wide);
        EXPECT_TRUE(enabled(v, "Send"));
        EXPECT_TRUE(enabled(v, "Clear"));
    }
}

