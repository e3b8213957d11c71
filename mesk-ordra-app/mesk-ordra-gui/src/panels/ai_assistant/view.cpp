// The AI Assistant panel's frame and its image-generation server tab; the
// chat tab is chat_tab.hpp.
#include "panels/ai_assistant/view.hpp"

#include "messages/chat.hpp"
#include "panels/ai_assistant/chat_tab.hpp"
#include "panels/panel_style.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

namespace mesk::ordra_gui::panels::ai_assistant {

namespace {

ui::Text styled(std::string content, const ui::Font& font, float size, ui::Color color) {
    return ui::text(std::move(content)).font(font).size(size).color(color);
}

// At the default panel text (13), growing with it.
constexpr float kOneRowServerWidth = 360.0f;
// The smaller of the two widths: from here up to the one-row width the field still shares a row
// with its label and only the button drops below. It must stay less than the one-row width, or
// that middle layout is never chosen.
constexpr float kFieldBesideLabelWidth = 180.0f;

// A gap is a child of the column like any other, so the column's own spacing is added on both
// sides of it: in a column spaced by 4, a gap of 8 puts 16 between its neighbours.
ui::Element gap(float height) { return ui::Space::with_height(ui::Length::fixed(height)); }

// The switch has no default, so a value without a case of its own ends at the muted "Unknown"
// below. Success follows the theme, while the error red is the same in every theme.
ui::Element status_word(ComfyUiStatus status, const Input& in) {
    switch (status) {
        case ComfyUiStatus::Running: return styled("Running", in.metrics.font, in.metrics.panel_text_size, in.palette.success);
        case ComfyUiStatus::Error: return styled("Error", in.metrics.font, in.metrics.panel_text_size, ui::Color::rgb(0.95f, 0.3f, 0.3f));
        case ComfyUiStatus::Unknown: break;
    }
    return styled("Unknown", in.metrics.font, in.metrics.panel_text_size, in.palette.text_muted);
}

}  // namespace

// The index does not affect the look; it is only what a press sends as the new tab. The caller
// works out `selected` itself and must compare against the same index.
ui::Element tab_button(std::string_view label, bool selected, std::uint64_t index, const ThemePalette& palette,
                       const UiMetrics& metrics) {
    // The palette is captured by value because the button keeps this function after the call has
    // returned, when the caller's palette may be gone.
    auto style = [p = palette, selected](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.border.radius = ui::Radius(4);
        switch (status) {
            case ui::ButtonStatus::Hovered: s.background = p.accent_alt; break;
            case ui::ButtonStatus::Pressed: s.background = p.accent; break;
            default: s.background = selected ? p.accent : p.pressed_bg; break;
        }
        // Reading through the optional background is valid only because each branch of the switch
        // sets it; a new branch must do so too.
        s.text_color = text_on(*s.background);
        // An unselected tab at rest gives up the contrast colour for the quieter secondary one.
        // Hovered, pressed and selected tabs sit on an accent fill and keep the contrast colour.
        if (status != ui::ButtonStatus::Hovered && status != ui::ButtonStatus::Pressed && !selected)
            s.text_color = p.text_secondary;
        return s;
    };
    return ui::button(ui::text(std::string(label)).font(metrics.font).size(metrics.panel_text_size))
        .padding(ui::Padding(4.0f, 12.0f))
        .style(style)
        .on_press(msg::SelectAiTab{index});
}

// Holds no state: the address and status come from the input, and edits go out as messages. An
// edit of the address also sets the status back to Unknown, so the word shown stays so until a
// check answers for the new address.
ui::Element comfyui_view(const Input& in) {
    const ThemePalette& p = in.palette;
    const UiMetrics& s = in.metrics;
    ui::Element label = styled("Server URL:", in.metrics.font, s.panel_text_size, p.text_secondary);
    ui::Element field = ui::text_input(kComfyUiDefaultUrl, std::string(in.comfyui_url))
                            .font(in.metrics.font)
                            .size(s.panel_text_size)
                            .on_input([](std::string t) { return msg::ImageServerUrlChanged{std::move(t)}; });
    ui::Element check = ui::button(ui::text("Check Status").font(in.metrics.font).size(s.panel_text_size))
                            .padding(ui::Padding(4.0f, 10.0f))
                            .on_press(msg::CheckImageServerStatus{});
    // One row where the field keeps room to type beside the button, else the
    // button goes below it, and the field below its label where the label
    // would leave it too little room.
    const float one_row = kOneRowServerWidth * s.panel_text_size / 13.0f;
    // Both limits scale with the text: at size 13 they are 360 and 180, at 19.5 they are 540 and
    // 270. A pane 300 wide thus has label and field in one row at 13, but all three stacked only
    // below 270 at 19.5.
    const float beside_label = kFieldBesideLabelWidth * s.panel_text_size / 13.0f;
    // The elements are captured and used as copies, since the layout may be built again for
    // another width; moving them out would leave nothing for the next build. The wider limit is
    // tested first, as a width that passes it passes the smaller one too.
    auto server = ui::shrink_responsive([label, field, check, one_row, beside_label](ui::Size size) -> ui::Element {
        if (size.width >= one_row) return ui::row(label, field, check).spacing(4.0f).align_y(ui::Alignment::Center);
        if (size.width >= beside_label)
            return ui::column(ui::row(label, field).spacing(4.0f).align_y(ui::Alignment::Center), check).spacing(4.0f);
        return ui::column(label, field, check).spacing(4.0f);
    });
    ui::BoxStyle note;
    note.background = p.hover_bg;
    note.border.radius = ui::Radius(6);
    return ui::column(
               styled("ComfyUI Pipeline", in.metrics.font, s.heading_text_size, p.text), gap(4.0f),
               styled("Connect to a running ComfyUI instance to run", in.metrics.font, s.ui_text_size, p.text_muted),
               styled("stable diffusion pipelines and AI image generation.", in.metrics.font, s.ui_text_size,
                      p.text_muted),
               gap(8.0f), std::move(server),
               ui::wrap(styled("Status:", in.metrics.font, s.panel_text_size, p.text_secondary),
                        status_word(in.comfyui_status, in))
                   .spacing(6.0f),
               gap(8.0f),
               ui::container(styled("Pipeline playback and node graph editing will be added in a future update.",
                                    in.metrics.font, s.small_text_size, p.text_muted))
                   .padding(ui::Padding(8.0f))
                   .width(ui::Length::fill())
                   .style(note))
        .spacing(4.0f);
}

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    // Any value other than ComfyUi's shows the chat. The literal 0 and 1 given to the tab buttons
    // below have to agree with AiAssistantTab.
    const bool chat = in.tab != static_cast<std::uint64_t>(AiAssistantTab::ComfyUi);
    // The second tab goes under the first where a narrow pane with large
    // text has no room for both.
    auto tabs = ui::wrap(tab_button("ComfyUI", in.tab == 0, 0, p, in.metrics),
                         tab_button("AI Chat", in.tab == 1, 1, p, in.metrics))
                    .spacing(0.0f)
                    .line_spacing(2.0f);
    // Tabs and rule share an inner column, so the spacing set for the chat rows does not part
    // them.
    ui::Column body = ui::column(ui::column(std::move(tabs), thin_rule(p)));
    if (chat) {
        for (ui::Element& row : ai_chat_panel::chat_rows(in.chat, p, in.metrics)) body.push(std::move(row));
        // Only the chat needs this, as its rows are direct children of the body; the server tab is
        // one child that spaces its own rows.
        body.spacing(4.0f);
    } else {
        body.push(comfyui_view(in));
    }
    ui::BoxStyle frame = bordered_box(p.panel_bg, p.divider);
    // A dark theme gets the stronger shadow, 0.38 against 0.18, as a faint one would hardly show
    // there.
    frame.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), ui::Vector{0, 1}, 3.0f};
    return ui::container(std::move(body).padding(ui::Padding(8.0f)).height(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(frame);
}

}  // namespace mesk::ordra_gui::panels::ai_assistant
