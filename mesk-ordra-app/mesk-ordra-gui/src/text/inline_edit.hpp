#pragma once
// A text layer edited in place on the canvas: the edit record the document
// tab keeps while it runs, and the operations around it (building it from a
// layer, writing it back with a usable font, the layer's pivot, snapshots).

#include "messages/types.hpp"

#include <mesk/protocol/layer_data.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/text_editor_content.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {

class App;

// A text layer's pixels and text data, taken to restore it or to record its
// history entry.
struct TextLayerSnapshot {
    std::vector<std::uint8_t> pixels;
    protocol::layer_data::Text data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct InlineTextEdit {
    std::optional<std::uint64_t> editing_layer_id;  // an existing text layer being edited
    std::optional<std::uint64_t> new_layer_id;      // the layer created for this edit
    std::optional<std::uint64_t> active_before;     // the active layer before it was created
    std::string text;
    std::string font = "default";
    std::vector<protocol::TextEffect> effects;
    std::optional<TextLayerSnapshot> before;  // the edited layer before the edit; none for a new layer
    ui::TextEditorContent content;
    float size = 24.0f;
    std::uint32_t color = 0xFF000000u;  // packed RGBA8, red lowest: opaque black
    float x = 100.0f;
    float y = 100.0f;
    float angle = 0.0f;  // degrees
    protocol::TextOrientation orientation = protocol::TextOrientation::Horizontal;
    protocol::TextAlignment alignment = protocol::TextAlignment::Left;

    // The layer the edit writes: the created one, else the edited one.
    std::optional<std::uint64_t> layer() const { return new_layer_id ? new_layer_id : editing_layer_id; }
};

// The name used when no font is loaded at all.
std::string default_font_name();

// The font of a new text: the wanted family when the engine has it, else the
// engine's first font, else "default".
std::string new_text_font(const engine_api::Engine& engine, const std::string& wanted);
// The size of a new text: the setting clamped to 4..200; 24 when not finite.
float new_text_size(float setting);

// An edit built from a layer's text data, without a layer yet.
InlineTextEdit inline_text_editor_content(protocol::layer_data::Text data);

// Writes the edit into its layer, falling back to an installed font (logged)
// when the edit's font is missing, then brings a blank layer's raster to its
// size. Nothing without a layer. When the text cannot be drawn the layer
// stays as it was and the reason is returned.
std::expected<void, std::string> resolve_text_font(const InlineTextEdit& edit, engine_api::Engine& engine);

// Brings the edit back to what its layer holds, after a change the layer
// could not be drawn with; the cursor goes to the end when the text changes.
void take_back_text_edit(InlineTextEdit& edit, const engine_api::Engine& engine);

// "The text was left as it was: {reason}", as a warning in the status bar.
void show_text_refused(App& app, std::string_view reason);

// After the active document's running edit changed (its text or style):
// writes it into its layer (resolve_text_font), marks the document unsaved
// and its canvas and panels for refresh; true then. A change the layer cannot
// be drawn with is taken back from the edit (take_back_text_edit) and shown
// in the status bar, and the document stays as it was. False without a
// running edit too.
bool apply_running_text_edit(App& app);

// Replaces the running edit's text from outside the editor: the editor
// content is rebuilt from it.
void set_inline_text(InlineTextEdit& edit, std::string text);

// The edited layer with the pivot of its frame; none without text data.
std::optional<std::tuple<std::uint64_t, float, float>> text_layer_box_bounds(const engine_api::Engine& engine,
                                                                             TextOrigin origin,
                                                                             const InlineTextEdit& edit);

// A copy of a text layer's pixels, text data and size; none when any is missing.
std::optional<TextLayerSnapshot> text_layer_data(const engine_api::Engine& engine, std::uint64_t layer_id);

// Moves focus into the inline editor once the canvas shows it: a render
// request now, the focus message 16 ms later.
ui::Task inline_text_editor_focus_task();

}  // namespace mesk::ordra_gui
