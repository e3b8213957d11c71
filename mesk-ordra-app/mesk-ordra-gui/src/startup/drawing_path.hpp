#pragma once
// How the main window draws: through OpenGL, or in software when no OpenGL
// context could be made. Recorded once by main when the window is made; the
// Preferences dialog names it. False until then (tests have no window).

namespace mesk::ordra_gui {

void register_drawing_path(bool opengl);
bool draws_with_opengl();

}  // namespace mesk::ordra_gui
