#pragma once
// The toolkit's element, message and task, named without their definitions:
// for headers that only declare functions taking or returning them.

namespace mesk::ui {
class Element;
class Msg;
class Task;
}  // namespace mesk::ui
