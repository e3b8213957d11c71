// The AI Assistant panel's view as data: the tabs, the chat tab's controls
// and which are enabled when, the message list, and the server tab.
#include "panels/ai_assistant/view.hpp"
#include "laid_out_texts.hpp"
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

// The tests compare colours with this same palette that the view is given, so an expected colour
// is named by its role and follows the preset if its values change.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// The panel laid out in a pane of `width`, so that the parts built from the
// width they get are there to inspect.
ui::Element show_in(float width, const AiChatState& chat, std::uint64_t tab = 1,
                    ComfyUiStatus status = ComfyUiStatus::Unknown, std::string_view url = kComfyUiDefaultUrl) {
    ui::Element v = panels::ai_assistant::view({}, {chat, tab, url, status, kPalette, default_ui_metrics()});
    // The driver is built over `v` itself and only for its layout pass. It ends with this
    // function, while the parts built for the width stay in the returned element.
    test::UiDriver laid_out({width, 700}, v);
    return v;
}

// The default width of 600 is on the wide side of the input row's switch from a row to a column,
// so tests that use this see the wide form.
ui::Element show(const AiChatState& chat, std::uint64_t tab = 1, ComfyUiStatus status = ComfyUiStatus::Unknown,
                 std::string_view url = kComfyUiDefaultUrl) {
    return show_in(600, chat, tab, status, url);
}

bool enabled(const ui::Element& v, std::string_view label) {
    // A label that matches no button records a failure here and then returns false, so a caller
    // that expects a disabled button still fails and no null pointer is followed.
    const ui::Button* b = ui::find_button(v, label);
    EXPECT_TRUE(b) << label;
    return b && b->is_enabled();
}

using mesk::ordra_gui::test::text_named;

// All the text the view holds, which is what laying it out measures.
std::size_t text_bytes(const ui::Element& v) {
    // Counts UTF-8 bytes, not characters, because the bounds in the tests below are given in
    // bytes.
    std::size_t n = 0;
    for (const auto* t : ui::find_all<ui::Text>(v)) n += t->content().size();
    return n;
}

// The text of the view that `whole` starts with and is longest.
std::string_view longest_start_of(const ui::Element& v, std::string_view whole) {
    // The result is a piece of `whole`, not of the element's string, so its size is also the
    // position in `whole` where the shown part ends. It is empty when no text matches, and `whole`
    // must outlive it.
    std::string_view best;
    for (const auto* t : ui::find_all<ui::Text>(v)) {
        const std::string& c = t->content();
        if (!c.empty() && whole.starts_with(c) && c.size() > best.size()) best = whole.substr(0, c.size());
    }
    return best;
}

std::string words(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += "lake tree\nsky ";
    // The loop adds 14 bytes at a time and stops at or past `bytes`, so this only ever cuts.
    // `words(20)` grows to 28 bytes and is cut to "lake tree\nsky lake t"; `words(2)` is "la".
    s.resize(bytes);
    return s;
}

}  // namespace

TEST(AiAssistantView, OpensOnTheChatWithTheWelcomeCard) {
    const AiChatState chat = mesk::assistant::ai_assistant_defaults();
    const ui::Element v = show(chat);
    const std::string all = ui::text_content(v);
    EXPECT_TRUE(all.starts_with("ComfyUI AI Chat Provider: Ollama Claude OpenAI URL:")) << all;
    EXPECT_NE(all.find("AI Creative Assistant Hello! I am your AI Drawing Partner. Ask me to paint landscapes, add "
                       "details, apply blur filters, or manipulate layers!"),
              std::string::npos);
    // A selected tab and a selected provider share the accent, but the unselected ones differ:
    // `pressed_bg` for a tab, `hover_bg` for a provider.
    EXPECT_EQ(ui::find_button(v, "AI Chat")->style_for(ui::ButtonStatus::Active).background, kPalette.accent);
    EXPECT_EQ(ui::find_button(v, "ComfyUI")->style_for(ui::ButtonStatus::Active).background, kPalette.pressed_bg);
    EXPECT_EQ(ui::find_button(v, "ComfyUI")->message()->as<msg::SelectAiTab>()->tab, 0u);
    EXPECT_EQ(ui::find_button(v, "Ollama")->style_for(ui::ButtonStatus::Active).background, kPalette.accent);
    EXPECT_EQ(ui::find_button(v, "Claude")->style_for(ui::ButtonStatus::Active).background, kPalette.hover_bg);
    EXPECT_EQ(ui::find_button(v, "Claude")->message()->as<msg::SelectChatProvider>()->text, "Claude");

    const auto inputs = ui::find_all<ui::TextInput>(v);
    // The checks below index into this list, so a wrong count has to stop the test here. The order
    // is that of the view: server address, model, then the message field.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]->value(), "http://127.0.0.1:11434");
    EXPECT_EQ(inputs[0]->placeholder(), "http://127.0.0.1:11434");
    EXPECT_EQ(inputs[1]->value(), "qwen2.5:latest");
    EXPECT_EQ(inputs[2]->placeholder(), "Ask the AI assistant...");
    EXPECT_EQ(inputs[2]->message_for_input("hi")->as<msg::ChatInputChanged>()->text, "hi");
    EXPECT_FALSE(inputs[2]->submit_message());  // Enter sends nothing

    // The switches show their value and send its opposite.
    const auto switches_off = ui::find_button(v, "OFF");
    // Looking a switch up by its value works only because the defaults have reasoning off and
    // canvas context on. With equal values the label could not tell the two apart.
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
    // Blank input counts as empty, yet " hi " with its outer spaces can be sent. Streaming turns
    // Send off even with text present and turns Cancel on. "Copy all" needs stored messages or a
    // running reply: the fourth row has no messages and still enables it.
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
        // Clear does not depend on the state: it stays enabled even in the first row, with no
        // input, no messages and no reply running.
        EXPECT_TRUE(enabled(v, "Clear"));
    }
}

TEST(AiAssistantView, TheConversationInOrderWithTheLiveReply) {
    AiChatState chat = mesk::assistant::ai_assistant_defaults();
    // Each entry is role, text and a flag for reasoning. The fourth has the assistant role but the
    // flag set, and so is headed "Reasoning" instead of "AI"; the tool line gets no heading.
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
    // The switch governs only the live reasoning. The stored reasoning message was found in the
    // text just above although `show_reasoning` is false.
    EXPECT_EQ(all.find("Deep Thoughts:"), std::string::npos);  // the switch is off
    // The welcome card belongs to an empty conversation and gives way once there are messages.
    EXPECT_EQ(all.find("AI Creative Assistant"), std::string::npos);

    chat.show_reasoning = true;
    all = ui::text_content(show(chat));
    // Live reasoning goes between the stored messages and the live reply.
    EXPECT_NE(all.find("You more Deep Thoughts: hmm Work ... AI is thinking..."), std::string::npos) << all;

    // After the end nothing streams: the live reasoning stays while shown.
    chat.is_streaming = false;
    // Only the flag has changed: `streaming_content` still holds "Work" and `streaming_reasoning`
    // still holds "hmm". The view must therefore decide by `is_streaming` whether to show the
    // reply, not by whether its text is empty.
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
    // The text runs straight from "Server URL:" to "Check Status" because a field's value is not
    // part of the text content; it is read from the `TextInput` below.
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
    // Clearing the field sends an empty string; the default address is not put in its place.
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
    // NaN compares unequal to everything, itself included, so if it reached one of the sizes
    // checked below, that check would fail.
    settings.ui_font_size = std::numeric_limits<float>::quiet_NaN();
    const AiChatState chat = mesk::assistant::ai_assistant_defaults();
    // The view is called directly because `show` passes the default metrics. These texts are found
    // without a layout pass.
    const ui::Element v = panels::ai_assistant::view(
        {}, {chat, 1, kComfyUiDefaultUrl, ComfyUiStatus::Unknown, kPalette, settings.ui_metrics()});
    // The panel size of 20 is used unchanged for labels, and small text comes out one below it, at
    // 19.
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
    // One width on each side of the 400 at which the expected arrangement changes.
    for (const float width : {220.0f, 600.0f}) {
        SCOPED_TRACE(width);
        const ui::Element v = show_in(width, chat);
        const ui::ShrinkResponsive* holder = nullptr;
        for (const auto* r : ui::find_all<ui::ShrinkResponsive>(v))
            if (!ui::find_all<ui::TextInput>(r->child_elements().front()).empty()) holder = r;
        ASSERT_TRUE(holder);
        // This child is the arrangement built for the width of the last layout, which is why
        // `show_in` has to lay the view out first.
        const ui::Element& content = holder->child_elements().front();
        const bool wide = width >= 400.0f;
        EXPECT_EQ(content.as<ui::Row>() != nullptr, wide);
        EXPECT_EQ(content.as<ui::Column>() != nullptr, !wide);
        EXPECT_TRUE(enabled(v, "Send"));
        EXPECT_TRUE(enabled(v, "Clear"));
    }
}

// Laying text out costs the window's thread time for every byte, again at
// each width the pane takes: the list holds a bounded part of a huge text,
// says so, and points to "Copy all" for the whole.
TEST(AiAssistantView, AHugeTextIsShownInPart) {
    // 4,194,304 bytes, the "4 MiB" that the note looked for below must name.
    constexpr std::size_t kHuge = std::size_t(4) * 1024 * 1024;
    std::string four_byte_chars;
    while (four_byte_chars.size() < kHuge) four_byte_chars += "\xF0\x9F\x8E\xA8";
    struct Case {
        const char* what;
        std::string role;
        bool reasoning = false;
        bool streaming = false;
        std::string text;
    };
    const Case cases[] = {
        {"a reply of words", "assistant", false, false, words(kHuge)},
        {"a reply of one line without a space", "assistant", false, false, std::string(kHuge, 'x')},
        {"a reply of four-byte characters", "assistant", false, false, four_byte_chars},
        {"a user message", "user", false, false, words(kHuge)},
        {"a tool line", "tool", false, false, words(kHuge)},
        {"a stored reasoning", "assistant", true, false, words(kHuge)},
        {"a reply streaming in", "", false, true, words(kHuge)},
        {"reasoning streaming in", "", true, true, words(kHuge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AiChatState chat = mesk::assistant::ai_assistant_defaults();
        // A short message ahead of the huge one, to check at the end that cutting one text does
        // not push out its neighbour.
        chat.messages.push_back({"user", "paint", false});
        if (!c.streaming) chat.messages.push_back({c.role, c.text, c.reasoning});
        chat.is_streaming = c.streaming;
        // Without this the live reasoning would be hidden and the last case would have nothing to
        // measure.
        chat.show_reasoning = true;
        if (c.streaming && c.reasoning) chat.streaming_reasoning = c.text;
        else if (c.streaming) chat.streaming_content = c.text;

        const ui::Element v = panels::ai_assistant::view(
            {}, {chat, 1, kComfyUiDefaultUrl, ComfyUiStatus::Unknown, kPalette, default_ui_metrics()});
        // The driver is kept here, unlike in `show_in`, because the positions of the laid-out
        // texts are read from it.
        const test::UiDriver driver({300, 700}, v);
        EXPECT_LE(text_bytes(v), std::size_t(64) * 1024);
        // No text runs out of the pane, a run without a break neither.
        for (const auto& [text, at] : test::laid_out_texts(driver.ui.layout()))
            EXPECT_LE(at.x + at.width, 300.0f) << text.substr(0, 20);
        const std::string_view shown = longest_start_of(v, c.text);
        // The lower bound keeps the limit above from being met by showing next to nothing.
        EXPECT_GE(shown.size(), std::size_t(8) * 1024);
        // It ends between two characters.
        EXPECT_NE(static_cast<unsigned char>(c.text[shown.size()]) & 0xC0, 0x80);
        bool told = false;
        for (const auto* t : ui::find_all<ui::Text>(v))
            told = told || (t->content().starts_with("Shown in part: ") &&
                            t->content().ends_with(" KiB of 4 MiB. \"Copy all\" copies it whole."));
        EXPECT_TRUE(told);
        EXPECT_NE(ui::text_content(v).find("You paint"), std::string::npos);
    }

    // A text within the limit is shown whole, without the word.
    AiChatState chat = mesk::assistant::ai_assistant_defaults();
    chat.messages.push_back({"assistant", words(16 * 1024), false});
    const ui::Element v = show(chat);
    // The lookup uses the full 16 KiB content, so a shortened text would not be found.
    EXPECT_TRUE(text_named(v, chat.messages[0].content));
    EXPECT_EQ(ui::text_content(v).find("Shown in part"), std::string::npos);
}

// A long conversation shows its latest messages, up to a bounded amount of
// text and of entries, and says how many earlier ones it leaves out.
TEST(AiAssistantView, ALongConversationShowsItsLatestMessages) {
    struct Case {
        const char* what;
        int exchanges;
        std::size_t reply_bytes;
    };
    // Each case strains a different bound. 2000 replies of 2 KiB come to about 4 MiB, far over the
    // byte bound. The 100,000 short messages have at most 15 bytes each, so 4000 of them are only
    // about 60 KB and the bound on entries is reached first.
    for (const Case& c : {Case{"long replies", 2000, 2048}, Case{"short replies", 50000, 2}}) {
        SCOPED_TRACE(c.what);
        AiChatState chat = mesk::assistant::ai_assistant_defaults();
        for (int i = 0; i < c.exchanges; ++i) {
            // The number makes each message's text distinct, so the checks below can tell exactly
            // where the shown part begins.
            chat.messages.push_back({"user", "question " + std::to_string(i), false});
            chat.messages.push_back({"assistant", "answer " + std::to_string(i) + " " + words(c.reply_bytes), false});
        }
        const ui::Element v = show_in(300, chat);
        EXPECT_LE(text_bytes(v), std::size_t(384) * 1024);
        EXPECT_LE(ui::find_all<ui::Text>(v).size(), 4000u);
        // Both cases can share the ending " la": it is all of `words(2)` and the start of "lake"
        // in the longer replies.
        const std::string last =
            "You question " + std::to_string(c.exchanges - 1) + " AI answer " + std::to_string(c.exchanges - 1) + " la";
        EXPECT_NE(ui::text_content(v).find(last), std::string::npos);
        const ui::Text* note = nullptr;
        for (const auto* t : ui::find_all<ui::Text>(v))
            if (t->content().ends_with(" earlier messages are not shown here. \"Copy all\" copies the whole "
                                       "conversation."))
                note = t;
        ASSERT_TRUE(note);
        // The count is what is left out: the first message shown follows it.
        const auto hidden = static_cast<std::size_t>(std::stoi(note->content()));
        // Zero must stop the test, since `hidden - 1` below is unsigned and would wrap to a huge
        // index.
        ASSERT_GT(hidden, 0u);
        EXPECT_TRUE(text_named(v, chat.messages[hidden].content)) << chat.messages[hidden].content.substr(0, 40);
        EXPECT_FALSE(text_named(v, chat.messages[hidden - 1].content));
    }
}
