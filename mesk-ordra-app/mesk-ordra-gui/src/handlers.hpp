#pragma once
// The per-group message handlers App::update dispatches to.

#include <mesk/ordra_gui/app.hpp>

namespace mesk::ordra_gui::handlers {

ui::Task canvas(App& app, msg::CanvasViewChanged& m);
ui::Task canvas(App& app, msg::CanvasHovered& m);
ui::Task canvas(App& app, msg::RequestRender& m);
ui::Task canvas(App& app, msg::RenderTick& m);

ui::Task canvas(App& app, msg::OpenCanvasContextMenu& m);
ui::Task canvas(App& app, msg::CloseCanvasContextMenu& m);
ui::Task canvas(App& app, msg::PointerPixel& m);
ui::Task canvas(App& app, msg::SetZoom& m);
ui::Task canvas(App& app, msg::ZoomBy& m);
ui::Task canvas(App& app, msg::ZoomToFit& m);
ui::Task canvas(App& app, msg::CanvasViewportResized& m);

ui::Task paint(App& app, msg::CanvasPressed& m);
ui::Task paint(App& app, msg::CanvasDragged& m);
ui::Task paint(App& app, msg::CanvasReleased& m);
ui::Task paint(App& app, msg::PollFinishedStrokes& m);

ui::Task history(App& app, msg::Undo& m);
ui::Task history(App& app, msg::Redo& m);

ui::Task tools(App& app, msg::SelectTool& m);
ui::Task tools(App& app, msg::ToolShortcut& m);
ui::Task tools(App& app, msg::SelectToolGroup& m);
ui::Task tools(App& app, msg::ToggleToolFlyout& m);
ui::Task tools(App& app, msg::SetPrimaryColor& m);
ui::Task tools(App& app, msg::SetSecondaryColor& m);
ui::Task tools(App& app, msg::PreviewPrimaryColor& m);
ui::Task tools(App& app, msg::CommitPrimaryColor& m);
ui::Task tools(App& app, msg::SwapColors& m);
ui::Task tools(App& app, msg::ResetColors& m);

ui::Task pending(App& app, msg::GradientDragStart& m);
ui::Task pending(App& app, msg::GradientDrag& m);
ui::Task pending(App& app, msg::GradientDragEnd& m);
ui::Task pending(App& app, msg::SelectRectStart& m);
ui::Task pending(App& app, msg::SelectRectDrag& m);
ui::Task pending(App& app, msg::SelectRectEnd& m);
ui::Task pending(App& app, msg::ShapeDragStart& m);
ui::Task pending(App& app, msg::ShapeDragUpdate& m);
ui::Task pending(App& app, msg::ShapeDragEnd& m);
ui::Task pending(App& app, msg::CropDragStart& m);
ui::Task pending(App& app, msg::CropDrag& m);
ui::Task pending(App& app, msg::CropDragEnd& m);
ui::Task pending(App& app, msg::CanvasEventCaptured& m);

ui::Task input(App& app, msg::TabletEvent& m);
ui::Task input(App& app, msg::ModifiersChanged& m);
ui::Task input(App& app, msg::SpaceHeld& m);

ui::Task window(App& app, msg::WindowResized& m);
ui::Task window(App& app, msg::WindowOpened& m);
ui::Task window(App& app, msg::CaptureScreenshot& m);
ui::Task window(App& app, msg::ScreenshotCaptured& m);
ui::Task window(App& app, msg::ScreenshotSaved& m);
ui::Task window(App& app, msg::Started& m);

}  // namespace mesk::ordra_gui::handlers
