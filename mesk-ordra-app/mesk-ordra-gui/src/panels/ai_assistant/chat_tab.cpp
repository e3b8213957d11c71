// The chat tab, top to bottom: provider row, address row, switch row, the
// model hint, the message list and the input row.
#include "panels/ai_assistant/chat_tab.hpp"

#include "messages/chat.hpp"
#include "panels/panel_style.hpp"

#include <mesk/support/memory.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

#include <cassert>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::ai_chat_panel {

namespace {

constexpr ui::Color kUserBubble = ui::Color::rgb(0.16f, 0.33f, 0.58f);
constexpr ui::Color kAiBubble = ui::Color::rgb(0.18f, 0.22f, 0.28f);
constexpr ui::Color kThoughtsLabel = ui::Color::rgb(0.85f, 0.47f, 0.02f);
constexpr ui::Color kThoughtsCard = ui::Color::rgb(0.15f, 0.12f, 0.08f);
constexpr float kBubbleMaxWidth = 400.0f;
// The narrowest pane that holds the input field and its four buttons in one
// row, at the default panel text (13); it grows with the text.
constexpr float kOneRowInputWidth = 400.0f;
// The narrowest pane that holds the address and the model fields in one row, likewise.
constexpr float kOneRowAddressWidth = 400.0f;
// The narrowest pane that keeps a field beside its label, likewise.
constexpr float kFieldBesideLabelWidth = 180.0f;
// The conversation keeps this much height; a lower pane scrolls as a whole.
constexpr float kLeastListHeight = 80.0f;
// Laying a text out takes the window's thread longer than its length grows
// (a second or more for a 4 MiB reply), again at each width the pane takes.
// The list therefore shows at most this much of one text, and of the whole
// conversation the latest entries up to the second amount, each counted as
// at least the third; "Copy all" still copies everything.
constexpr std::size_t kShownTextBytes = 16 * 1024;
constexpr std::size_t kShownConversationBytes = 192 * 1024;
constexpr std::size_t kLeastEntryBytes = 256;
// A text shown in part ends at a line or word break this close to the limit.
constexpr std::size_t kBreakSearchBytes = 512;
// Wrapping at words looks for a word's end before it breaks inside it, which
// takes long on a long run without a space: a text holding a run this long
// is broken anywhere.
constexpr std::size_t kLongestWordBytes = 1024;

bool has_long_run(std::string_view text) {
    std::size_t run = 0;
    for (const char c : text) {
        run = c == ' ' || c == '\n' || c == '\t' ? 0 : run + 1;
        if (run >= kLongestWordBytes) return true;
    }
    return false;
}

// The start of `text` the list shows: all of it within `limit` bytes, else
// the most that fits, ending at a character boundary and, where one is near,
// after a line or word break.
std::string_view shown_part(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    const std::size_t from = end > kBreakSearchBytes ? end - kBreakSearchBytes : 0;
    const std::size_t brk = text.substr(0, end).find_last_of("\n ");
    if (brk != std::string_view::npos && brk >= from) end = brk + 1;
    return text.substr(0, end);
}

struct Look {
    const ThemePalette& p;
    const UiMetrics& m;

    ui::Text text(std::string content, float size, ui::Color color) const {
        return ui::text(std::move(content)).font(m.font).size(size).color(color);
    }
    ui::Text label(std::string content) const { return text(std::move(content), m.panel_text_size, p.text_secondary); }

    // An entry's text in body size; a long one shown in part, with word of
    // how much there is and where to get all of it. A word wider than the
    // bubble (an address, encoded data) wraps inside rather than running out
    // of it.
    ui::Element body(std::string_view content, ui::Color color) const {
        const std::string_view shown = shown_part(content, kShownTextBytes);
        auto wrapped = [&](std::string_view part) {
            return text(std::string(part), m.ui_text_size, color)
                .wrapping(has_long_run(part) ? ui::Wrapping::Glyph : ui::Wrapping::WordOrGlyph);
        };
        if (shown.size() == content.size()) return wrapped(content);
        return ui::column(wrapped(shown),
                          text(fmt::format("Shown in part: {} of {}. \"Copy all\" copies it whole.",
                                           memory::size_text(shown.size()), memory::size_text(content.size())),
                               m.small_text_size, p.text_muted))
            .spacing(4.0f);
    }
};

ui::BoxStyle card(ui::Color background, float radius) {
    ui::BoxStyle s;
    s.background = background;
    s.border.radius = ui::Radius(radius);
    return s;
}

ui::Element labelled_card(const Look& look, std::string label, ui::Color label_color, std::string_view body,
                          ui::Color body_color, ui::Color background) {
    return ui::container(
               ui::column(look.text(std::move(label), look.m.small_text_size, label_color), look.body(body, body_color))
                   .spacing(2.0f))
        .padding(ui::Padding(8.0f))
        .style(card(background, 6.0f));
}

ui::Element bubble(const Look& look, std::string label, ui::Color label_color, std::string_view body,
                   ui::Color background, bool right) {
    ui::Element b = ui::container(ui::column(look.text(std::move(label), look.m.small_text_size, label_color),
                                             look.body(body, look.p.text))
                                      .spacing(2.0f))
                        .padding(ui::Padding(8.0f))
                        .max_width(kBubbleMaxWidth)
                        .style(card(background, 6.0f));
    if (right) return ui::row(ui::horizontal_space(), std::move(b));
    return ui::row(std::move(b), ui::horizontal_space());
}

ui::Element entry(const Look& look, const assistant::ChatMessage& m) {
    if (m.reasoning)
        return labelled_card(look, "Reasoning", look.p.text_secondary, m.content, look.p.text_secondary, look.p.window_bg);
    if (m.role == "user") return bubble(look, "You", look.p.accent, m.content, kUserBubble, true);
    if (m.role == "tool") {
        return ui::container(look.body(m.content, look.p.accent))
            .padding(ui::Padding(4.0f, 8.0f))
            .style(card(look.p.hover_bg, 4.0f));
    }
    return bubble(look, "AI", look.p.success, m.content, kAiBubble, false);
}

ui::Element welcome(const Look& look) {
    return ui::container(ui::column(look.text("AI Creative Assistant", look.m.heading_text_size, look.p.accent),
                                    ui::Space::with_height(ui::Length::fixed(4.0f)),
                                    look.text("Hello! I am your AI Drawing Partner.", look.m.ui_text_size, look.p.text_secondary),
                                    ui::Space::with_height(ui::Length::fixed(4.0f)),
                                    look.text("Ask me to paint landscapes, add details,", look.m.ui_text_size, look.p.text_muted),
                                    look.text("apply blur filters, or manipulate layers!", look.m.ui_text_size, look.p.text_muted))
                             .spacing(2.0f))
        .padding(ui::Padding(12.0f))
        .width(ui::Length::fill())
        .style(card(look.p.hover_bg, 8.0f));
}

// The latest entries of the conversation whose shown text, with what is
// streaming, fits the list's limit; the last entry always.
std::span<const assistant::ChatMessage> latest_shown(const assistant::AiChatState& chat) {
    auto shown_size = [](std::string_view text) {
        return std::max(std::min(text.size(), kShownTextBytes), kLeastEntryBytes);
    };
    std::size_t total = (chat.is_streaming ? shown_size(chat.streaming_content) : 0) +
                        (chat.show_reasoning ? shown_size(chat.streaming_reasoning) : 0);
    std::size_t first = chat.messages.size();
    while (first > 0) {
        total += shown_size(chat.messages[first - 1].content);
        if (total > kShownConversationBytes && first < chat.messages.size()) break;
        --first;
    }
    return std::span(chat.messages).subspan(first);
}

ui::Element message_list(const assistant::AiChatState& chat, const Look& look) {
    ui::Column list;
    list.spacing(6.0f);
    if (chat.messages.empty() && !chat.is_streaming) {
        list.push(welcome(look));
    } else {
        const std::span<const assistant::ChatMessage> shown = latest_shown(chat);
        if (shown.size() < chat.messages.size()) {
            const std::size_t hidden = chat.messages.size() - shown.size();
            list.push(look.text(fmt::format("{} earlier {} not shown here. \"Copy all\" copies the whole "
                                            "conversation.",
                                            hidden, hidden == 1 ? "message is" : "messages are"),
                                look.m.small_text_size, look.p.text_muted));
        }
        for (const auto& m : shown) list.push(entry(look, m));
        if (chat.show_reasoning && !chat.streaming_reasoning.empty())
            list.push(labelled_card(look, "Deep Thoughts:", kThoughtsLabel, chat.streaming_reasoning, look.p.text_secondary,
                                    kThoughtsCard));
        if (chat.is_streaming) {
            if (!chat.streaming_content.empty()) {
                list.push(ui::container(look.body(chat.streaming_content, look.p.text))
                              .padding(ui::Padding(8.0f))
                              .style(card(kAiBubble, 6.0f)));
            }
            list.push(ui::row(look.text("...", look.m.small_text_size, look.p.text_muted),
                              look.text("AI is thinking...", look.m.small_text_size, look.p.text_muted))
                          .spacing(4.0f));
        }
    }
    return ui::scrollable(std::move(list).width(ui::Length::fill()))
        .height(ui::Length::fill())
        .min_height(kLeastListHeight)
        .bar_width(10.0f)
        .scroller_width(10.0f);
}

template <class M>
ui::Element switch_button(const Look& look, bool on, M message) {
    return ui::button(ui::text(on ? "ON" : "OFF").font(look.m.font).size(look.m.small_text_size))
        .padding(ui::Padding(2.0f, 6.0f))
        .on_press(std::move(message));
}

}  // namespace

ui::Element provider_button(std::string_view label, bool selected, const ThemePalette& palette,
                            const UiMetrics& metrics) {
    assert(assistant::provider_from_label(label) && "provider buttons are built from known labels");
    auto style = [p = palette, selected](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.border.radius = ui::Radius(4);
        switch (status) {
            case ui::ButtonStatus::Hovered:
                s.background = selected ? p.accent_alt : p.pressed_bg;
                s.text_color = selected ? text_on(p.accent_alt) : p.text;
                break;
            case ui::ButtonStatus::Pressed:
                s.background = p.pressed_bg;
                s.text_color = p.text;
                break;
            default:
                s.background = selected ? p.accent : p.hover_bg;
                s.text_color = selected ? text_on(p.accent) : p.text_secondary;
                break;
        }
        return s;
    };
    return ui::button(ui::text(std::string(label)).font(metrics.font).size(metrics.panel_text_size))
        .padding(ui::Padding(4.0f, 8.0f))
        .style(style)
        .on_press(msg::SelectChatProvider{std::string(label)});
}

ui::Element action_button(std::string_view label, std::optional<ui::Msg> message, const ThemePalette& palette,
                          const UiMetrics& metrics) {
    auto b = ui::button(ui::text(std::string(label)).font(metrics.font).size(metrics.panel_text_size))
                 .padding(ui::Padding(6.0f, 10.0f))
                 .style(panel_button_style(palette));
    if (message) b.on_press(std::move(*message));
    return b;
}

std::vector<ui::Element> chat_rows(const assistant::AiChatState& chat, const ThemePalette& palette,
                                   const UiMetrics& metrics) {
    const Look look{palette, metrics};
    const ui::Font& font = metrics.font;
    const float label_size = metrics.panel_text_size;
    // Rows of controls wrap onto more lines in a narrow pane.
    ui::Wrap providers;
    providers.spacing(4.0f);
    providers.push(look.label("Provider:"));
    for (auto p : {assistant::AiProvider::Ollama, assistant::AiProvider::Claude, assistant::AiProvider::OpenAI})
        providers.push(provider_button(assistant::provider_label(p), chat.provider == p, palette, metrics));

    std::vector<ui::Element> url{
        look.label("URL:"),
        ui::text_input(std::string(assistant::provider_default_base(assistant::AiProvider::Ollama)), chat.server_url)
            .font(font)
            .size(label_size)
            .on_input([](std::string t) { return msg::ChatUrlChanged{std::move(t)}; })};
    std::vector<ui::Element> model{look.label("Model:"),
                                   ui::text_input("qwen2.5:latest", chat.model)
                                       .font(font)
                                       .size(label_size)
                                       .on_input([](std::string t) { return msg::ChatModelChanged{std::move(t)}; })};
    // Both fields on one row where they keep room to type, else one below the other.
    const float grown = std::max(label_size, 13.0f) / 13.0f;
    auto address = ui::shrink_responsive([url, model, grown](ui::Size size) -> ui::Element {
        auto line = [](const std::vector<ui::Element>& parts) {
            ui::Row r;
            r.spacing(4.0f).align_y(ui::Alignment::Center);
            for (const auto& e : parts) r.push(e);
            return r;
        };
        if (size.width >= kOneRowAddressWidth * grown) {
            ui::Row r = line(url);
            for (const auto& e : model) r.push(e);
            return r;
        }
        if (size.width >= kFieldBesideLabelWidth * grown) return ui::column(line(url), line(model)).spacing(4.0f);
        // Too narrow for a field beside its label: each under its own.
        ui::Column c;
        c.spacing(2.0f);
        for (const auto& e : url) c.push(e);
        for (const auto& e : model) c.push(e);
        return c;
    });

    auto switches = ui::wrap(ui::row(look.label("Reasoning"),
                                     switch_button(look, chat.show_reasoning, msg::ToggleChatReasoning{!chat.show_reasoning}))
                                 .spacing(4.0f)
                                 .align_y(ui::Alignment::Center),
                             ui::row(look.label("Canvas ctx"),
                                     switch_button(look, chat.canvas_context, msg::ToggleChatCanvasContext{!chat.canvas_context}))
                                 .spacing(4.0f)
                                 .align_y(ui::Alignment::Center))
                        .spacing(12.0f);

    const bool can_send = !chat.is_streaming && !mesk::text::trim(chat.input).empty();
    auto maybe = [](bool enabled, auto message) { return enabled ? std::optional<ui::Msg>(std::move(message)) : std::nullopt; };
    // Enter sends nothing: the field has no submit message.
    ui::Element field = ui::text_input("Ask the AI assistant...", chat.input)
                            .font(font)
                            .size(label_size)
                            .on_input([](std::string t) { return msg::ChatInputChanged{std::move(t)}; });
    std::vector<ui::Element> buttons{
        action_button("Send", maybe(can_send, msg::SendChat{}), palette, metrics),
        action_button("Cancel", maybe(chat.is_streaming, msg::StopChat{}), palette, metrics),
        action_button("Copy all", maybe(chat.is_streaming || !chat.messages.empty(), msg::CopyChatTranscript{}), palette,
                      metrics),
        action_button("Clear", msg::NewChat{}, palette, metrics)};
    // One row where the field keeps room to type beside the buttons; in a
    // narrower pane the buttons would squeeze the field to nothing, so they
    // go on a line of their own below it.
    auto input = ui::shrink_responsive([field, buttons, grown](ui::Size size) -> ui::Element {
        if (size.width >= kOneRowInputWidth * grown) {
            ui::Row row;
            row.spacing(4.0f).align_y(ui::Alignment::Center);
            row.push(field);
            for (const ui::Element& b : buttons) row.push(b);
            return row;
        }
        return ui::column(field, ui::Wrap(buttons).spacing(4.0f)).spacing(4.0f);
    });

    std::vector<ui::Element> rows;
    rows.emplace_back(std::move(providers));
    rows.emplace_back(std::move(address));
    rows.emplace_back(std::move(switches));
    rows.emplace_back(look.text("Model discovery is unavailable; enter the exact provider model ID.",
                                metrics.small_text_size, palette.text_muted));
    rows.emplace_back(thin_rule(palette));
    rows.emplace_back(message_list(chat, look));
    rows.emplace_back(thin_rule(palette));
    rows.emplace_back(std::move(input));
    return rows;
}

}  // namespace mesk::ordra_gui::panels::ai_chat_panel
