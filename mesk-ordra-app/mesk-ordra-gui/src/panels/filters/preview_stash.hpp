#pragma once
// Ending a live layer preview for a step that changes a document.

namespace mesk::ordra_gui {

class App;
class Message;

// Whether `message` may run while a live preview shows filtered pixels in a
// layer's place: the preview dialogs' own steps (which put the layer's own
// pixels back themselves before they record anything), history moves (which
// take the preview again after the move) and the steps that change no
// document (views, tool and colour choices, panels, timers).
bool keeps_layer_preview(const Message& message);

// Ends the live preview wherever it shows (any document, any layer): the
// layer gets its own pixels back, the stash is dropped and the preview is
// off. The dialog and its values stay, so Apply works on the layer as the
// step left it.
void end_layer_preview(App& app);

}  // namespace mesk::ordra_gui
