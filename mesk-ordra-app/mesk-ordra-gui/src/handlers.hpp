#pragma once
// The per-group message handlers App::update dispatches to.

#include <mesk/ordra_gui/app.hpp>

namespace mesk::ordra_gui::handlers {

ui::Task canvas(App& app, msg::CanvasViewChanged& m);
ui::Task canvas(App& app, msg::CanvasHovered& m);
ui::Task canvas(App& app, msg::RequestRender& m);
ui::Task canvas(App& app, msg::RenderTick& m);

ui::Task input(App& app, msg::ModifiersChanged& m);
ui::Task input(App& app, msg::SpaceHeld& m);

ui::Task window(App& app, msg::WindowResized& m);
ui::Task window(App& app, msg::WindowOpened& m);
ui::Task window(App& app, msg::CaptureScreenshot& m);
ui::Task window(App& app, msg::ScreenshotCaptured& m);
ui::Task window(App& app, msg::ScreenshotSaved& m);
ui::Task window(App& app, msg::Started& m);

}  // namespace mesk::ordra_gui::handlers
