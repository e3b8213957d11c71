#pragma once
// The Image-menu dialogs' handlers: the Image Size and Canvas Size entries
// and their Apply, the one field setter of every other control, the one
// Apply of the operation dialogs, and Expand Canvas's two answers. Also the
// opening steps the menu commands run.

#include "dialogs/dialog_kind.hpp"
#include "messages/image_dialogs.hpp"

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui::dialogs::image_menu {

// Openings. None of them moves the dialog back to the centre. Those marked
// "document" do nothing while the welcome card is shown.
// Image Size (document): the document's size, resolution and aspect, the
// lock on, the error cleared; the resampling filter stays.
void open_image_size(App& app);
// Canvas Size (document): the document's size, the centre anchor, relative
// off, the error cleared.
void open_canvas_size(App& app);
// Reduce Colors: the error cleared.
void open_reduce_colors(App& app);
// Apply Image: the active layer as the source, the error cleared.
void open_apply_image(App& app);
// A colour mode (document), 0 RGB .. 4 CMYK: the error cleared; Indexed and
// Bitmap open their dialogs, the other modes convert at once. True when the
// document changed.
bool open_color_mode(App& app, std::uint8_t mode);
// The menu's colour-mode command: open_color_mode, with the conversion of a
// large document run as a task.
ui::Task color_mode_command(App& app, std::uint8_t mode);
// Trim (document), Vectorize Bitmap, Wavelet, Variables: opened as they were
// left, error included.
void open_trim(App& app);
void open_unavailable(App& app, DialogKind::Kind kind);

// Opens the Image-menu dialog of this title as its command would ("Image
// Size", "Canvas Size", "Trim", ...); false for a title none has.
bool open_by_title(App& app, std::string_view title);

// Expand Canvas: Cancel places the waiting paste on the canvas as it is.
void cancel_expand_canvas(App& app);

ui::Task update(App& app, msg::SetImageSizeWidth& m);
ui::Task update(App& app, msg::SetImageSizeHeight& m);
ui::Task update(App& app, msg::SetImageSizeConstrain& m);
ui::Task update(App& app, msg::SetImageSizeResolution& m);
ui::Task update(App& app, msg::ApplyImageSize& m);
ui::Task update(App& app, msg::SetCanvasSizeWidth& m);
ui::Task update(App& app, msg::SetCanvasSizeHeight& m);
ui::Task update(App& app, msg::SetCanvasSizeAnchor& m);
ui::Task update(App& app, msg::ApplyCanvasSize& m);
ui::Task update(App& app, msg::SetImageDialogField& m);
ui::Task update(App& app, msg::ApplyImageDialog& m);
ui::Task update(App& app, msg::DialogConfirm& m);

}  // namespace mesk::ordra_gui::dialogs::image_menu
