#pragma once
// The New Image dialog's handlers: the field setters and Create.

#include "messages/image_dialogs.hpp"

namespace mesk::ordra_gui::dialogs::new_image {

ui::Task update(App& app, msg::SetNewImageName& m);
ui::Task update(App& app, msg::SetNewImageWidth& m);
ui::Task update(App& app, msg::SetNewImageHeight& m);
ui::Task update(App& app, msg::SetNewImageTransparent& m);
ui::Task update(App& app, msg::SetNewImagePreset& m);
ui::Task update(App& app, msg::CreateNewImage& m);

}  // namespace mesk::ordra_gui::dialogs::new_image
