#pragma once
// The welcome card stands where the canvas would be once the last document
// closed; a blank document stays behind it, hidden. Nothing of that document
// is shown (the panels and the status bar read as with no document) and no
// panel, tool or canvas message reaches it.

namespace mesk::ui {
class Task;
}

namespace mesk::ordra_gui {

class App;
class Message;

// Whether a document is shown (not the welcome card).
bool document_shown(const App& app);

// Whether the message was dropped because the welcome card is up and it
// would read or change the hidden document. `next` is what to run then.
bool stopped_by_welcome(App& app, const Message& message, ui::Task& next);

}  // namespace mesk::ordra_gui
