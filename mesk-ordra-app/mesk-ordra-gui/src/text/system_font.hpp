#pragma once
// Fonts of the system for a document's texts.

#include "app/fwd.hpp"

#include <string>

namespace mesk::ordra_gui {

// Loads a family the system lists into the active document's font store
// when the store lacks it, so a text asks for it by name; fonts live with
// each document, and the font setting outlives them. A family the system
// lists but whose file cannot be used is said so in the window.
void load_system_font(App& app, const std::string& family);

// Loads the system fonts that the active document's texts name and draws
// those texts again in them: a document opened from a file holds only the
// built-in font, which its import and every undo would draw them in.
void load_document_fonts(App& app);

}  // namespace mesk::ordra_gui
