// Messages of the image, canvas, new-image, operation, curves and
// selection-modify dialogs. The New Image dialog's are handled in
// dialogs/new_image/, the Image-menu dialogs' in dialogs/image_menu/, and
// the others in the folder of their dialog.
#include "app/app.hpp"
#include "dialogs/image_menu/update.hpp"
#include "dialogs/new_image/update.hpp"
#include "dialogs/save_error/update.hpp"
#include "dialogs/unsaved_changes/update.hpp"
#include "dialogs/curves/update.hpp"
#include "dialogs/new_image/update.hpp"
#include "dialogs/selection_modify/update.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/svg_editor.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <string_view>

namespace mesk::ordra_gui::handlers {

namespace {

// A prompt's answer while no dialog that takes it is open (nothing sends one
// then) changes nothing.
ui::Task unanswered(App& app, std::string_view name) {
    log::debug(kAppLogTarget, "{} ignored: the open dialog takes no such answer", name);
    return app.finish_update();
}

// The prompts' answers act by the open dialog.
ui::Task image_dialogs(App& app, msg::DialogConfirm& m) {
    switch (app.open_dialog.kind) {
    case DialogKind::SaveError: return dialogs::save_error::save_to_suggested_path(app);
    case DialogKind::UnsavedChanges: return dialogs::unsaved_changes::save(app);
    case DialogKind::SvgEditor: {
        group::SvgEditor save{msg::SvgEditorApply{}};
        return handle(app, save);
    }
    case DialogKind::ExpandCanvas: return dialogs::image_menu::update(app, m);
    default: return unanswered(app, msg::DialogConfirm::kName);
    }
}

ui::Task image_dialogs(App& app, msg::DialogAlternative& m) {
    switch (app.open_dialog.kind) {
    case DialogKind::SaveError: return dialogs::save_error::try_again(app);
    case DialogKind::UnsavedChanges: return dialogs::unsaved_changes::discard(app);
    case DialogKind::SvgEditor: {
        group::SvgEditor cancel{msg::SvgEditorCancel{}};
        return handle(app, cancel);
    }
    default: return unanswered(app, msg::DialogAlternative::kName);
    }
}

template <class M>
ui::Task image_dialogs(App& app, M& m) {
    if constexpr (requires { dialogs::new_image::update(app, m); }) return dialogs::new_image::update(app, m);
    else if constexpr (requires { dialogs::image_menu::update(app, m); }) return dialogs::image_menu::update(app, m);
    else if constexpr (requires { dialogs::curves::update(app, m); }) return dialogs::curves::update(app, m);
    else if constexpr (requires { dialogs::selection_modify::update(app, m); })
        return dialogs::selection_modify::update(app, m);
    else static_assert(sizeof(M) == 0, "an image-dialog message without a handler");
}

}  // namespace

ui::Task handle(App& app, group::ImageDialogs& m) {
    return std::visit([&](auto& message) { return image_dialogs(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
