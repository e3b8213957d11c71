#pragma once
// The handler groups App::update dispatches to: one function per group, each
// in its own file (handlers_<group>.cpp), which handles the group's messages.
// Kept light so that a group file needs neither the App nor the engine
// headers until it handles something.

#include <mesk/ordra_gui/message.hpp>
#include <mesk/ui/task.hpp>

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::ToolChoice& m);  // tool choice
ui::Task handle(App& app, group::Colours& m);  // colours and palette
ui::Task handle(App& app, group::Painting& m);  // canvas press, drag and release
ui::Task handle(App& app, group::Ticks& m);  // render ticks, pen input and finished strokes
ui::Task handle(App& app, group::History& m);  // undo, redo and layer selection by id
ui::Task handle(App& app, group::CanvasView& m);  // canvas view, context menu and pointer position
ui::Task handle(App& app, group::ToolDrags& m);  // lasso, polygon, gradient and crop
ui::Task handle(App& app, group::ScriptText& m);  // script panel text
ui::Task handle(App& app, group::Layers& m);  // layer tree commands
ui::Task handle(App& app, group::Masks& m);  // layer masks and the layer context menu
ui::Task handle(App& app, group::Rename& m);  // layer renaming
ui::Task handle(App& app, group::TextEdit& m);  // inline text editing
ui::Task handle(App& app, group::TextSettings& m);  // text tool settings and text style
ui::Task handle(App& app, group::TextBox& m);  // text box handle drags
ui::Task handle(App& app, group::Adjustments& m);  // adjustment layers
ui::Task handle(App& app, group::LayerStyles& m);  // layer styles
ui::Task handle(App& app, group::ColourPicker& m);  // colour pickers
ui::Task handle(App& app, group::LiveFilters& m);  // live filters and dialog opening
ui::Task handle(App& app, group::Viewer& m);  // image viewer, Enter key and sidebar
ui::Task handle(App& app, group::Brushes& m);  // brush choice, categories and size
ui::Task handle(App& app, group::ToolSettings& m);  // tool settings
ui::Task handle(App& app, group::CustomBrushes& m);  // custom brushes, brush editor and brush import
ui::Task handle(App& app, group::Clone& m);  // clone stamp settings and source
ui::Task handle(App& app, group::VectorSettings& m);  // vector-shape tool settings
ui::Task handle(App& app, group::Preferences& m);  // preferences and themes
ui::Task handle(App& app, group::DockProfiles& m);  // dock layout profiles
ui::Task handle(App& app, group::EscapeTouch& m);  // Escape key and touch input
ui::Task handle(App& app, group::Selection& m);  // selection commands
ui::Task handle(App& app, group::Transform& m);  // transforms and the shape drag rectangle
ui::Task handle(App& app, group::Dialogs& m);  // dialog closing, dragging and tone dialogs
ui::Task handle(App& app, group::ImageDialogs& m);  // image, canvas, new-image, operation, curves and selection-modify dialogs
ui::Task handle(App& app, group::Shapes& m);  // vector-shape selection, properties, arrangement and creation
ui::Task handle(App& app, group::SvgEditor& m);  // SVG node editor
ui::Task handle(App& app, group::Files& m);  // file dialogs and documents
ui::Task handle(App& app, group::Menus& m);  // menus and command search
ui::Task handle(App& app, group::Window& m);  // window operations, closing and screenshots
ui::Task handle(App& app, group::Clipboard& m);  // clipboard
ui::Task handle(App& app, group::Dock& m);  // dock
ui::Task handle(App& app, group::Scripts& m);  // drawing scripts and the script generator
ui::Task handle(App& app, group::Chat& m);  // assistant chat

// The end of a message whose handler is not part of the program yet: it is
// logged and changes nothing.
ui::Task not_built(App& app, std::uint32_t number, std::string_view name);

template <class M>
ui::Task not_built(App& app, const M&) {
    return not_built(app, M::kVariant, M::kName);
}

}  // namespace mesk::ordra_gui::handlers
