// The AI Script Generator's body in one bordered column.
#include "panels/ai_script/view.hpp"

#include "messages/scripts.hpp"
#include "panels/panel_style.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

namespace mesk::ordra_gui::panels::ai_script {

namespace {

// The button carries no message yet: callers add one with on_press, and one left without it sends
// nothing when pressed.
ui::Button labelled(const Input& in, const char* label) {
    return ui::button(ui::text(label).font(in.font).size(in.label_size)).style(panel_button_style(in.palette));
}

// A template because each button sends its own message type. When disabled, the message is dropped
// and the button stays without an on_press.
template <class M>
ui::Button enabled_if(ui::Button b, bool enabled, M message) {
    if (enabled) b.on_press(std::move(message));
    return b;
}

ui::Element output_area(const Input& in) {
    // GenerateScript clears the output first, so the placeholder also shows while a request is
    // running.
    const bool empty = in.output.empty();
    ui::BoxStyle well;
    well.background = in.palette.window_bg;
    well.border.radius = ui::Radius(4);
    // The script is set in monospace at a fixed 12, so it does not follow label_size; the
    // placeholder keeps the panel font.
    return ui::container(ui::text(empty ? std::string("Generated script will appear here...") : in.output)
                             .font(empty ? in.font : ui::Font::monospace())
                             .size(12.0f)
                             .color(empty ? in.palette.text_muted : in.palette.text))
        .padding(ui::Padding(6.0f))
        .width(ui::Length::fill())
        .style(well);
}

}  // namespace

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    const bool has_output = !in.output.empty();
    ui::Column col;
    col.spacing(4.0f).padding(ui::Padding(6.0f));
    col.push(ui::text("AI Script Generator").font(in.font).size(in.label_size + 2.0f).color(p.text));
    col.push(thin_rule(p));
    // The ids sent by these buttons must equal those in update.cpp's provider table. Any other
    // text would still become the provider, but would leave the address and model as they were.
    col.push(ui::text("Provider").font(in.font).size(in.label_size).color(p.text_secondary));
    // Rows of buttons wrap onto a second line in a narrow pane.
    col.push(ui::wrap(labelled(in, "Ollama").on_press(msg::ScriptGenProviderSelected{"ollama"}),
                      labelled(in, "Claude").on_press(msg::ScriptGenProviderSelected{"claude"}),
                      labelled(in, "OpenAI").on_press(msg::ScriptGenProviderSelected{"openai"}))
                 .spacing(4.0f));
    // The field shows the string from App, and each edit sends the whole new text back as a
    // message, so nothing typed is held in the view. Choosing a provider overwrites this field and
    // the model.
    col.push(ui::text_input("Base URL", in.base_url)
                 .font(in.font)
                 .size(in.label_size)
                 .on_input([](std::string t) { return msg::ScriptGenUrlChanged{std::move(t)}; }));
    col.push(ui::text_input("Model", in.model)
                 .font(in.font)
                 .size(in.label_size)
                 .on_input([](std::string t) { return msg::ScriptGenModelChanged{std::move(t)}; }));
    col.push(ui::text("Model discovery is unavailable; enter the exact provider model ID.")
                 .font(in.font)
                 .size(in.label_size)
                 .color(p.text_muted));
    col.push(thin_rule(p));
    col.push(ui::text_input("Describe what to draw...", in.prompt)
                 .font(in.font)
                 .size(in.label_size)
                 .on_input([](std::string t) { return msg::ScriptGenPromptChanged{std::move(t)}; }));
    // While a request runs the button has no message, which matches the handler ignoring a second
    // request. Clear stays active so that a running generation can be abandoned.
    col.push(ui::wrap(in.generating ? labelled(in, "Generating...")
                                    : labelled(in, "Generate Script").on_press(msg::GenerateScript{}),
                      labelled(in, "Clear").on_press(msg::ClearScriptGenerator{}))
                 .spacing(4.0f));
    col.push(thin_rule(p));
    col.push(output_area(in));
    // The error comes first because both can be set: when Run Script fails to parse the text, it
    // stores an error and leaves the earlier status in place.
    if (in.error) {
        col.push(ui::text("Error: " + *in.error).font(in.font).size(in.label_size).color(p.error));
    } else if (in.status) {
        col.push(ui::text(*in.status).font(in.font).size(in.label_size).color(p.text_secondary));
    }
    col.push(thin_rule(p));
    // The three handlers do nothing on an empty output, so the buttons are off in that case. Run
    // Script also waits until no generation is running.
    col.push(ui::wrap(enabled_if(labelled(in, "Run Script"), has_output && !in.generating, msg::RunGeneratedScript{}),
                      enabled_if(labelled(in, "To Editor"), has_output, msg::SendGeneratedScriptToPanel{}),
                      enabled_if(labelled(in, "Copy Output"), has_output, msg::CopyGeneratedScript{}))
                 .spacing(4.0f));
    const ui::BoxStyle frame = bordered_box(p.panel_bg, p.border);
    return ui::container(std::move(col)).width(ui::Length::fill()).style(frame);
}

}  // namespace mesk::ordra_gui::panels::ai_script
