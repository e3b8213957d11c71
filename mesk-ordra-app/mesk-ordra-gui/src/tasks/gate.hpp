#pragma once
// While a task holds the active document (its work reads the document, or
// its result will replace what the document holds), the steps that would
// change that document are refused with a word in the status bar; the
// other tabs, the menus, the panels' layout and the window stay usable. A
// close of a document or of the window waits for the tasks to end.

namespace mesk::ui {
class Task;
}

namespace mesk::ordra_gui {

class App;
class Message;

namespace tasks {

// Whether the message was taken here: refused (with the word), or turned
// into a close that waits for the task. `next` is what to run then.
bool stopped_by_task(App& app, const Message& message, ui::Task& next);

}  // namespace tasks
}  // namespace mesk::ordra_gui
