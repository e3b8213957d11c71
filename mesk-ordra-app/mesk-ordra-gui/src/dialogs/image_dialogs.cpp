// Messages of the image, canvas, new-image, operation, curves and
// selection-modify dialogs. The New Image dialog's are handled in
// dialogs/new_image/, the Image-menu dialogs' in dialogs/image_menu/; the
// others come with their dialogs, and until then each is logged and ends.
#include "app/not_built.hpp"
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

namespace mesk::ordra_gui::handlers {

namespace {

// The prompts' answers act by the open dialog.
ui::Task image_dialogs(App& app, msg::DialogConfirm& m) {
    switch (app.open_dialog.kind) {
    case DialogKind::SaveError: return dialogs::save_error::save_to_suggested_path(app);
    case DialogKind::UnsavedChanges: return dialogs::unsaved_changes::save(app);
    case DialogKind::SvgEditor: {
        group::SvgEditor save{msg::SvgEditorApply{}};
        return handle(app, save);
    }
    default: return dialogs::image_menu::update(app, m);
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
    default: return not_built(app, m);
    }
}

template <class M>
ui::Task image_dialogs(App& app, M& m) {
    if constexpr (requires { dialogs::new_image::update(app, m); }) return dialogs::new_image::update(app, m);
    else if constexpr (requires { dialogs::image_menu::update(app, m); }) return dialogs::image_menu::update(app, m);
    else if constexpr (requires { dialogs::curves::update(app, m); }) return dialogs::curves::update(app, m);
    else if constexpr (requires { dialogs::selection_modify::update(app, m); })
        return dialogs::selection_modify::update(app, m);
    else return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::ImageDialogs& m) {
    return std::visit([&](auto& message) { return image_dialogs(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
