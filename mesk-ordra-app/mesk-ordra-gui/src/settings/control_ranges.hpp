#pragma once
// Every numeric setting within the range of the control that sets it. A
// settings file is written by the editor, but nothing keeps a person or
// another program from editing it: a value past its control (a star of four
// billion points) would reach builders and allocations unchecked.

namespace mesk::ordra_gui {

struct AppSettings;

// Clamps each numeric field to its control's range; a value that is not a
// finite number becomes the field's default.
void clamp_to_controls(AppSettings& settings);

}  // namespace mesk::ordra_gui
