/*
 * Opens the Image-menu dialogs, stores their edits and carries out their Apply. Opening a size
 * dialog fills the entries from the active document; each edit message then changes stored values,
 * and Apply reads them. Work done at once mostly ends in finish_apply, which closes the dialog or
 * keeps it open with the error. Large work goes to a task: the dialog closes once the task holds
 * the document, and a callback later puts the result in and shows it. Finished strokes, floating
 * boxes and previews are settled before the work that depends on them.
 */
#include "dialogs/image_menu/update.hpp"

#include "app/handlers.hpp"
#include "app/status.hpp"
#include "clipboard/pending_paste.hpp"
#include "dialogs/canvas_size/resize.hpp"
#include "document/document_tab.hpp"
#include "image_operations/image_operations.hpp"
#include "menus/command_rows.hpp"
#include "messages/ticks.hpp"
#include "painting/press.hpp"
#include "tasks/document_work.hpp"
#include "tasks/filter.hpp"
#include "tasks/run.hpp"
#include "tasks/whole_document.hpp"
#include "widget_messages/converters.hpp"

#include <mesk/engine_api/apply_image_job.hpp>
#include <mesk/engine_api/canvas_room.hpp>
#include <mesk/engine_api/color_mode_job.hpp>

#include <mesk/document/color_mode.hpp>
#include <mesk/document/document.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <string_view>

namespace mesk::ordra_gui::dialogs::image_menu {

namespace {


using FieldValue = decltype(ImageDialogField::value);

// The field's value in the form a field needs; none when it came in a form
// that cannot mean it (a text for a number).
std::optional<std::uint64_t> as_uint(const FieldValue& v) {
    // Bools, integers and floats give a number; a text or a TrimEdgeValue gives none, and the
    // setters below then leave their field alone. A float outside the range saturates, where a
    // plain cast would be undefined.
    return std::visit(
        [](const auto& x) -> std::optional<std::uint64_t> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) return x ? 1 : 0;
            else if constexpr (std::is_integral_v<T>) return static_cast<std::uint64_t>(x);
            else if constexpr (std::is_same_v<T, float>) return saturating_cast<std::uint64_t>(x);
            else return std::nullopt;
        },
        v);
}
std::optional<bool> as_bool(const FieldValue& v) {
    // Going through as_uint lets a number stand for a switch: 0 is false, 7 is true.
    const auto u = as_uint(v);
    if (!u) return std::nullopt;
    return *u != 0;
}
std::optional<float> as_float(const FieldValue& v) {
    if (const float* f = std::get_if<float>(&v)) return *f;
    // Rules out the two forms for which as_uint gives none, so the dereference below always finds
    // a value. A further form without a number, added to the variant, has to be named here too.
    if (std::holds_alternative<std::string>(v) || std::holds_alternative<TrimEdgeValue>(v)) return std::nullopt;
    return static_cast<float>(*as_uint(v));
}

// A choice among `count` values; a number past them changes nothing.
template <class E>
void set_choice(E& field, const FieldValue& v, std::uint64_t count) {
    // The comparison is made in 64 bits before the cast, so 256 is refused and does not wrap to 0
    // in a one-byte enum. With 4 choices, 3 is stored and 4 is ignored. This relies on the enum's
    // values running from 0 without gaps.
    if (const auto u = as_uint(v); u && *u < count) field = static_cast<E>(*u);
}
void set_bool(bool& field, const FieldValue& v) {
    if (const auto b = as_bool(v)) field = *b;
}
void set_byte(std::uint8_t& field, const FieldValue& v) {
    // Limited before it is narrowed: 300 becomes 255, where the bare cast would give 44.
    if (const auto u = as_uint(v)) field = static_cast<std::uint8_t>(std::min<std::uint64_t>(*u, 255));
}
void set_colour_count(std::uint16_t& field, const FieldValue& v) {
    // Keeps 2 to 256 colours: 0 becomes 2 and 1000 becomes 256. The top value does not fit in a
    // byte, hence the 16-bit field.
    if (const auto u = as_uint(v)) field = static_cast<std::uint16_t>(std::clamp<std::uint64_t>(*u, 2, 256));
}
// Clamped; a NaN passes as it is.
void set_clamped(float& field, const FieldValue& v, float lo, float hi) {
    if (const auto f = as_float(v)) field = std::isnan(*f) ? *f : std::clamp(*f, lo, hi);
}
void set_text(std::string& field, FieldValue& v) {
    // The text is moved out of the message, so a message can be stored just once.
    if (auto* s = std::get_if<std::string>(&v)) field = std::move(*s);
}

// The document's size into the Canvas Size entries.
void canvas_entries_from_document(App& app) {
    if (app.documents.empty()) return;
    const auto& doc = app.active_tab().engine.document;
    // The entries are signed while the document's sides are not; a side above 2147483647 saturates
    // instead of turning negative.
    app.canvas_size_width = saturating_cast<std::int32_t>(doc.width);
    app.canvas_size_height = saturating_cast<std::int32_t>(doc.height);
}

// Sends one edit to the field its index names, within that field's limits. A value in a form the
// field cannot use changes nothing. The switch has no default, so a compiler that warns about
// unhandled enum values can point out a new index that has no case yet.
void store_field(App& app, ImageDialogField& f) {
    ImageMenuDialogState& s = app.image_menu_dialogs;
    FieldValue& v = f.value;
    using F = ImageDialogFieldIndex;
    switch (f.index) {
    case F::ImageSizeResample: set_choice(s.image_size_resample, v, kResampleFilterLabels.size()); break;
    case F::CanvasSizeRelative:
        if (const auto b = as_bool(v)) {
            s.canvas_size_relative = *b;
            // Both directions overwrite the entries: 0 and 0 for a relative size, the document's
            // own sides for an absolute one. Typed numbers are lost, even when the message repeats
            // the value already set.
            if (*b) {
                app.canvas_size_width = 0;
                app.canvas_size_height = 0;
            } else {
                canvas_entries_from_document(app);
            }
        }
        break;
    case F::ReduceColorsCount: set_colour_count(s.reduce_colors_count, v); break;
    case F::ReduceColorsPalette: set_choice(s.reduce_colors_palette, v, kPaletteModeLabels.size()); break;
    case F::ReduceColorsDither: set_bool(s.reduce_colors_dither, v); break;
    case F::VectorizeTracingMode: set_choice(s.vectorize_tracing_mode, v, kTracingModeLabels.size()); break;
    case F::VectorizeThreshold: set_byte(s.vectorize_threshold, v); break;
    case F::VectorizeSmoothing: set_clamped(s.vectorize_smoothing, v, 0.0f, 10.0f); break;
    case F::VectorizeSpeckleSize:
        // Here 0 is kept and 64 is the top; the wavelet scales below start at 1 instead.
        if (const auto u = as_uint(v)) s.vectorize_speckle_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(*u, 64));
        break;
    case F::WaveletOperation: set_choice(s.wavelet_operation, v, kWaveletOperationLabels.size()); break;
    case F::WaveletScales:
        if (const auto u = as_uint(v)) s.wavelet_scales = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(*u, 1, 10));
        break;
    case F::WaveletStrength: set_clamped(s.wavelet_strength, v, 0.0f, 1.0f); break;
    case F::TrimBasedOn: set_choice(s.trim_based_on, v, kTrimBasisLabels.size()); break;
    case F::TrimSampleCorner: set_choice(s.trim_sample_corner, v, kTrimCornerLabels.size()); break;
    case F::TrimEdge:
        // This value carries a position beside the switch: 0 to 3 for top, bottom, left and right.
        // A position of 4 or more is dropped before it could write past the array.
        if (const auto* e = std::get_if<TrimEdgeValue>(&v); e && e->edge < s.trim_edges.size())
            s.trim_edges[e->edge] = e->on;
        break;
    case F::ApplyImageSource:
        if (const auto u = as_uint(v)) s.apply_image_source = *u;
        break;
    case F::ApplyImageChannel: set_choice(s.apply_image_channel, v, kApplyImageChannelLabels.size()); break;
    case F::ApplyImageBlend: set_choice(s.apply_image_blend, v, kApplyImageBlendLabels.size()); break;
    case F::ApplyImageOpacity: set_clamped(s.apply_image_opacity, v, 0.0f, 1.0f); break;
    case F::ApplyImageInvert: set_bool(s.apply_image_invert, v); break;
    case F::BitmapThreshold: set_byte(s.bitmap_threshold, v); break;
    case F::IndexedColors: set_colour_count(s.indexed_colors, v); break;
    case F::IndexedPalette: set_choice(s.indexed_palette, v, kPaletteModeLabels.size()); break;
    case F::IndexedDither: set_bool(s.indexed_dither, v); break;
    case F::VariablesName: set_text(s.variables_name, v); break;
    case F::VariablesProperty: set_text(s.variables_property, v); break;
    case F::VariablesDataPath: set_text(s.variables_data_path, v); break;
    case F::VariablesDataSource: set_choice(s.variables_data_source, v, kVariablesDataSourceLabels.size()); break;
    case F::VariablesHeaderRow: set_bool(s.variables_header_row, v); break;
    }
}

// The side that keeps the proportions `from` : `to` of the opening for a
// typed side: rounded to the nearest pixel, as a 1920 x 1080 picture made 1000
// wide is 563 high, and at least 1 pixel for a typed side of at least 1, so
// the dialog never shows a side of 0 it would not apply. Saturates at the top
// of 32 bits.
std::uint32_t proportional_side(std::uint32_t typed, std::uint32_t from, std::uint32_t to) {
    // 1000 x 1080 / 1920 is 562.5, which std::round takes up to 563. Working in double avoids the
    // overflow that a 32-bit product of two large sides would have. `from` must not be 0, which
    // opening_sides makes sure of.
    const double v = std::round(static_cast<double>(typed) * static_cast<double>(to) / static_cast<double>(from));
    const auto side = saturating_cast<std::uint32_t>(v);
    // A 4000 x 10 picture made 100 wide comes to 0.25, which rounds to 0 and is lifted to 1. A
    // typed 0 gives 0 for the other side as well.
    return typed > 0 ? std::max(side, 1u) : side;
}

// The width and height the proportion lock keeps to, while it is on: those
// of the opening. The dialog is modal, so the document keeps them while it is
// open; its sides give the proportions exactly, where the aspect is rounded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> opening_sides(const App& app) {
    // Written as !(x > 0) so that a NaN aspect is turned away too, as 0 divided by 0 in
    // open_image_size would give. The aspect serves here as a check alone; the proportions come
    // from the sides.
    if (!app.image_size_constrain || !(app.image_size_aspect > 0.0f) || app.documents.empty()) return std::nullopt;
    const auto& doc = app.active_tab().engine.document;
    if (doc.width == 0 || doc.height == 0) return std::nullopt;
    return std::pair{doc.width, doc.height};
}

// The end of an Apply: success closes the dialog and, when the document
// changed, shows the change; failure keeps the dialog open with the text.
ui::Task finish_apply(App& app, const std::expected<bool, std::string>& result, bool whole_canvas) {
    if (!result) {
        app.image_menu_dialogs.error = result.error();
        return app.finish_update();
    }
    app.image_menu_dialogs.error.reset();
    app.open_dialog = DialogKind{};
    // false is a success that changed nothing: the dialog is already closed, and the change note
    // and the redraw are skipped.
    if (!*result) return app.finish_update();
    // Reached just when something changed, and so with a document open: update for
    // ApplyImageDialog passes false when there is none, and the two size handlers return before
    // they get here.
    DocumentTab& tab = app.active_tab();
    tab.note_change();
    if (whole_canvas) tab.full_upload = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// Said to the user in plain words, the operation's name first.
std::string not_available(std::string_view operation) {
    std::string name(operation);
    // Raises an ASCII small letter and nothing else, so no locale takes part: "trace" becomes
    // "Trace", and a name that starts with any other character stays as it is.
    if (!name.empty() && name.front() >= 'a' && name.front() <= 'z') name.front() = char(name.front() - 'a' + 'A');
    return fmt::format("{} is not available in this version of MESK.", name);
}

// The document changed by a step of an Image-menu operation: shown again.
ui::Task show_changed(App& app, DocumentTab& tab, bool whole_canvas) {
    // The same steps as at the end of finish_apply, but for the tab a task hands over and without
    // touching the dialog.
    tab.note_change();
    if (whole_canvas) tab.full_upload = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// A conversion of a large document runs as a task, and a failure of its
// work is said in the window when it ends. None when the document is small
// enough to convert at once, or the conversion is refused (the refusal is
// then answered at once, as ever).
std::optional<ui::Task> convert_as_task(App& app, document::ColorMode mode,
                                        const engine_api::ColorModeOptions& options) {
    DocumentTab& tab = app.active_tab();
    // Finished strokes have to be in the layers before the job is made from them, or the task
    // would convert pixels that lack them.
    tab.engine.apply_all_finished_strokes();
    auto job = engine_api::color_mode_job(tab.engine, mode, options);
    // None is no failure here: the callers go on to convert, which does the work at once or gives
    // the text of the refusal. A job below the limit is simply dropped.
    if (!job || engine_api::color_mode_job_pixels(*job) < tasks::kFilterTaskPixels) return std::nullopt;
    // The work and the later commit both need the job, so they share it, and neither may change
    // it.
    auto shared = std::make_shared<const engine_api::ColorModeJob>(std::move(*job));
    return tasks::run_on_active_document(
        app, "Converting the colour mode", [shared]() -> tasks::PutIn {
            // Held by pointer so that the callback can move the layers out at the end: what a
            // lambda captures by value is const inside it, but what a captured pointer leads to is
            // not.
            auto converted = std::make_shared<std::expected<engine_api::ConvertedLayers, std::string>>(
                engine_api::run_color_mode_job(*shared));
            return [shared, converted](App& a, DocumentTab& target) -> ui::Task {
                // Any dialog of this conversion closed when the task began, so its error line is
                // no longer there to hold the text.
                if (!*converted) {
                    log::warn(kAppLogTarget, "Color mode conversion failed: {}", converted->error());
                    show_failure(a, fmt::format("Could not convert the colour mode: {}", converted->error()));
                    return a.finish_update();
                }
                // The layers are moved into the commit, so this callback can put its result in
                // once. A false answer leaves nothing to show, and the redraw is skipped.
                if (!engine_api::commit_color_mode_job(target.engine, *shared, std::move(**converted)))
                    return a.finish_update();
                return show_changed(a, target, false);
            };
        });
}

std::expected<bool, std::string> convert(App& app, document::ColorMode mode, engine_api::ColorModeOptions options) {
    return app.active_tab().engine.convert_color_mode(mode, options);
}

// Apply Image on a large layer runs as a task; none when the layer is small
// or the job is refused (the refusal is then answered at once, as ever).
std::optional<ui::Task> apply_image_as_task(App& app, const image_operations::ApplyImageOptions& options) {
    // Without a chosen source there is no job to make; image_operations::apply_image then gives
    // the answer at once.
    if (!options.source_layer) return std::nullopt;
    DocumentTab& tab = app.active_tab();
    // Asked before the job is built, so a small layer costs no extra work. convert_as_task has to
    // build its job first, because it measures the job's own pixels.
    if (!tasks::active_layer_runs_as_task(tab)) return std::nullopt;
    // As in convert_as_task, finished strokes have to be applied before the job is made from the
    // layers.
    tab.engine.apply_all_finished_strokes();
    auto job = engine_api::apply_image_job(tab.engine, *options.source_layer, options.channel,
                                           image_operations::apply_image_blend_mode(options.blend), options.opacity,
                                           options.invert);
    if (!job) return std::nullopt;
    auto shared = std::make_shared<const engine_api::ApplyImageJob>(std::move(*job));
    return tasks::run_on_active_document(app, "Applying the image", [shared]() -> tasks::PutIn {
        auto applied = engine_api::run_apply_image_job(*shared);
        // An empty callback tells the task that there is no result to put in.
        if (!applied) return {};
        auto result = std::make_shared<engine_api::AppliedImage>(std::move(*applied));
        return [shared, result](App& a, DocumentTab& target) -> ui::Task {
            if (!engine_api::commit_apply_image_job(target.engine, *shared, std::move(*result))) return a.finish_update();
            return show_changed(a, target, false);
        };
    });
}

// What follows a filter of an Image-menu dialog: at once, success closes the
// dialog and a refusal keeps it open with the text; a task's end (the dialog
// closed when it began) says a failure in the window.
tasks::FilterEnded dialog_filter_ended(DialogKind::Kind kind, std::string_view operation) {
    // The name is copied into a string because the callback may run long after the caller's text
    // is gone.
    return [kind, operation = std::string(operation)](App& a, DocumentTab& tab,
                                                      const std::expected<bool, std::string>& result) {
        // The open kind is what tells the two ways apart: work done at once finds its dialog still
        // open, while close_for_task has closed it for a task.
        const bool open = a.open_dialog.kind == kind;
        if (!result) {
            if (open) a.image_menu_dialogs.error = result.error();
            else show_failure(a, fmt::format("{} failed: {}", operation, result.error()));
            return;
        }
        if (open) {
            a.image_menu_dialogs.error.reset();
            a.open_dialog = DialogKind{};
        }
        // This callback returns no task, so it notes the change and starts no redraw of its own.
        if (*result) tab.note_change();
    };
}

// The dialog of an operation that now runs as a task closes: Escape then
// cancels the work.
ui::Task close_for_task(App& app, ui::Task started) {
    // `started` is made before this body runs, so a held document means the work has become a
    // task. Otherwise the work ended at once and dialog_filter_ended has already dealt with the
    // dialog, which may have to stay open with a refusal.
    if (tasks::active_document_held(app)) {
        app.image_menu_dialogs.error.reset();
        app.open_dialog = DialogKind{};
    }
    return started;
}

// What follows a whole-document change that ran as a task (its dialog
// closed when it began): the changed document shown, a failure said.
tasks::ChangeEnded whole_document_ended(std::string_view operation) {
    // As in dialog_filter_ended, the name is copied so that it lasts until the task ends.
    return [operation = std::string(operation)](App& a, DocumentTab& tab,
                                                const std::expected<bool, std::string>& result) -> ui::Task {
        if (!result) {
            show_failure(a, fmt::format("{} failed: {}", operation, result.error()));
            return a.finish_update();
        }
        if (!*result) return a.finish_update();
        // The canvas outline follows the changed selection mask.
        tab.set_selection(tab.engine.document.selection_mask);
        // The canvas may have a new size, so the whole picture is uploaded again.
        return show_changed(a, tab, true);
    };
}

// Whole-document changes start from a settled layer: a floating box or a
// live preview would otherwise be put back at the old size.
void settle_before_whole_document_change(App& app) {
    // The callers do this before they plan a size or count history steps, so whatever it changes
    // belongs to the state before the operation and not to the operation itself.
    app.apply_running_transform();
    app.end_layer_preview_before_edit();
}

}  // namespace

void open_image_size(App& app) {
    if (app.show_welcome || app.documents.empty()) return;
    const auto& doc = app.active_tab().engine.document;
    app.image_size_width = doc.width;
    app.image_size_height = doc.height;
    app.image_menu_dialogs.image_size_resolution = doc.resolution_ppi;
    // 1920 x 1080 gives about 1.778. A height of 0 gives infinity or NaN instead of a crash, and
    // opening_sides looks at the sides again before anything is divided by them.
    app.image_size_aspect = static_cast<float>(doc.width) / static_cast<float>(doc.height);
    // The lock is on at each opening, whatever it was before; the resampling is the one choice of
    // this dialog that is kept.
    app.image_size_constrain = true;
    app.image_menu_dialogs.error.reset();
    app.open_dialog = DialogKind::ImageResize;
}

void open_canvas_size(App& app) {
    if (app.show_welcome || app.documents.empty()) return;
    canvas_entries_from_document(app);
    // The row comes first and then the column, as in SetCanvasSizeAnchor.
    app.canvas_size_anchor = {1, 1};
    // Has to match the absolute sides just filled in: left on from the last time, it would make
    // Apply read the document's full size as a relative one.
    app.image_menu_dialogs.canvas_size_relative = false;
    app.image_menu_dialogs.error.reset();
    app.open_dialog = DialogKind::CanvasSize;
}

// Opens without a document too; Apply then closes the dialog and changes nothing.
void open_reduce_colors(App& app) {
    app.image_menu_dialogs.error.reset();
    app.open_dialog = DialogKind::ReduceColors;
}

void open_apply_image(App& app) {
    // Cleared first, so that no layer id chosen in another document stays behind when there is no
    // active layer to take its place.
    app.image_menu_dialogs.apply_image_source.reset();
    if (!app.documents.empty()) {
        const auto& doc = app.active_tab().engine.document;
        // active_layer is a position and may lie past the end of the list, so it is checked before
        // use. The dialog keeps the layer's id, which still names the same layer if the order
        // changes.
        if (doc.active_layer < doc.layers.size()) app.image_menu_dialogs.apply_image_source = doc.layers[doc.active_layer].id;
    }
    app.image_menu_dialogs.error.reset();
    app.open_dialog = DialogKind::ApplyImage;
}

// Returns true when the document was converted and has to be drawn again, which is left to the
// caller. Opening a dialog, a refusal and a conversion without effect all give false.
bool open_color_mode(App& app, std::uint8_t mode) {
    if (app.show_welcome || app.documents.empty()) return false;
    app.image_menu_dialogs.error.reset();
    const auto target = static_cast<document::ColorMode>(mode);
    // Indexed and Bitmap need options from the user, so each opens its dialog; the other modes
    // convert at once with the default options.
    if (target == document::ColorMode::Indexed) {
        app.open_dialog = DialogKind::IndexedColor;
        return false;
    }
    if (target == document::ColorMode::Bitmap) {
        app.open_dialog = DialogKind::BitmapMode;
        return false;
    }
    // Cmyk is the highest mode number accepted; a larger byte is ignored before it reaches the
    // engine.
    if (mode > static_cast<std::uint8_t>(document::ColorMode::Cmyk)) return false;
    auto result = convert(app, target, engine_api::ColorModeOptions{});
    if (!result) {
        // No dialog is open to hold the text: the status line says it.
        log::warn(kAppLogTarget, "Color mode conversion failed: {}", result.error());
        show_status(app, fmt::format("Could not convert the colour mode: {}", result.error()), std::chrono::seconds(8),
                    true);
        return false;
    }
    if (!*result) return false;
    app.active_tab().note_change();
    app.invalidate_composite();
    app.invalidate_panels();
    return true;
}

ui::Task color_mode_command(App& app, std::uint8_t mode) {
    const auto target = static_cast<document::ColorMode>(mode);
    // Repeats the conditions of open_color_mode, because the task has to be tried before that
    // function converts at once. The two have to be changed together.
    const bool at_once = target != document::ColorMode::Indexed && target != document::ColorMode::Bitmap &&
                         mode <= static_cast<std::uint8_t>(document::ColorMode::Cmyk);
    if (at_once && !app.show_welcome && !app.documents.empty()) {
        // When no task comes back, the call below does the conversion or reports why it was
        // refused.
        if (auto task = convert_as_task(app, target, engine_api::ColorModeOptions{})) {
            app.image_menu_dialogs.error.reset();
            return std::move(*task);
        }
    }
    return open_color_mode(app, mode) ? handlers::render_now(app) : app.finish_update();
}

void open_trim(App& app) {
    if (app.show_welcome) return;
    app.open_dialog = DialogKind::Trim;
}

void open_unavailable(App& app, DialogKind::Kind kind) {
    // Kinds not named here are ignored, so this cannot open just any dialog. Trim goes through its
    // own opener for the check of the welcome screen.
    if (kind == DialogKind::VectorizeBitmap || kind == DialogKind::Wavelet || kind == DialogKind::Variables)
        app.open_dialog = kind;
    else if (kind == DialogKind::Trim)
        open_trim(app);
}

bool open_by_title(App& app, std::string_view title) {
    // Titles are compared exactly. The result says that the title is known, not that a dialog
    // opened: "Image Size" without a document gives true and opens nothing. The numbers 2 and 3
    // have to stay the values of Indexed and Bitmap in ColorMode, or open_color_mode would not
    // open their dialogs.
    if (title == "Image Size") open_image_size(app);
    else if (title == "Canvas Size") open_canvas_size(app);
    else if (title == "Reduce Colors") open_reduce_colors(app);
    else if (title == "Apply Image") open_apply_image(app);
    else if (title == "Indexed Color") open_color_mode(app, 2);
    else if (title == "Bitmap Mode") open_color_mode(app, 3);
    else if (title == "Trim") open_trim(app);
    else if (title == "Wavelet") open_unavailable(app, DialogKind::Wavelet);
    else if (title == "Variables") open_unavailable(app, DialogKind::Variables);
    else if (title == "Vectorize Bitmap") open_unavailable(app, DialogKind::VectorizeBitmap);
    else return false;
    return true;
}

void cancel_expand_canvas(App& app) {
    // Cancel turns down the larger canvas, not the paste: the picture is still placed, on the
    // canvas as it is.
    clipboard::place_pending_paste(app);
    app.open_dialog = DialogKind{};
}

ui::Task update(App& app, msg::SetImageSizeWidth& m) {
    app.image_size_width = m.value;
    // Each edit starts from the sides at opening and not from the last shown ones, so rounding
    // does not add up while typing. Opened at 1920 x 1080, a width of 960 sets the height to 540.
    // The other side is written directly, without a message, so the two fields cannot set each
    // other off in turn.
    if (const auto sides = opening_sides(app))
        app.image_size_height = proportional_side(m.value, sides->first, sides->second);
    return app.finish_update();
}

ui::Task update(App& app, msg::SetImageSizeHeight& m) {
    app.image_size_height = m.value;
    // The sides are swapped, since the height is the typed one here: 540 gives a width of 960.
    if (const auto sides = opening_sides(app))
        app.image_size_width = proportional_side(m.value, sides->second, sides->first);
    return app.finish_update();
}

ui::Task update(App& app, msg::SetImageSizeConstrain& m) {
    // Sets the flag alone; the sides are brought into proportion by the next typed one.
    return handlers::assign(app, &App::image_size_constrain, m.value);
}

ui::Task update(App& app, msg::SetImageSizeResolution& m) {
    // max() with a NaN first gives 1; infinity stays and Apply refuses it.
    app.image_menu_dialogs.image_size_resolution = std::isnan(m.value) ? 1.0f : std::max(m.value, 1.0f);
    return app.finish_update();
}

ui::Task update(App& app, msg::ApplyImageSize&) {
    if (app.documents.empty()) return app.finish_update();
    settle_before_whole_document_change(app);
    const ImageMenuDialogState& s = app.image_menu_dialogs;
    DocumentTab& tab = app.active_tab();
    // A side of 0 left in a field is applied as 1 pixel.
    const std::uint32_t width = std::max(app.image_size_width, 1u), height = std::max(app.image_size_height, 1u);
    const auto filter = static_cast<std::uint8_t>(s.image_size_resample);
    const float ppi = s.image_size_resolution;
    const auto& doc = tab.engine.document;
    // A resolution the document refuses, or the size and resolution it has,
    // are answered at once.
    const bool changes =
        std::isfinite(ppi) && ppi > 0.0f && (width != doc.width || height != doc.height || ppi != doc.resolution_ppi);
    if (changes && tasks::whole_document_runs_as_task(tab, width, height)) {
        // Refused past the memory budget before any buffer is made, as at once.
        tab.engine.cancel_clone_stroke();
        // Strokes are dealt with before the room is measured, so the check sees the document that
        // will be resized.
        tab.engine.record_finished_strokes();
        // No task has begun yet, so the dialog is still open and can show the reason.
        if (auto room = engine_api::room_for_canvas(tab.engine.document, width, height, true); !room)
            return finish_apply(app, std::unexpected(room.error()), true);
        // The change captures plain numbers by value and nothing of App, so it does not depend on
        // dialog state that may be different by the time it runs.
        return close_for_task(app, tasks::change_whole_document(
                                       app, "Resizing the image",
                                       [width, height, filter, ppi](document::Document& d) {
                                           return d.resize_image(width, height,
                                                                 document::resample_filter_from_byte(filter), ppi);
                                       },
                                       whole_document_ended("Image Size")));
    }
    // Small documents come here, and so do a refused resolution and an Apply that changes nothing;
    // finish_apply shows whatever the engine answers.
    auto result = tab.engine.resize_image(width, height, filter, ppi);
    // The canvas outline follows the resampled selection mask.
    if (result && *result) tab.set_selection(tab.engine.document.selection_mask);
    return finish_apply(app, result, true);
}

ui::Task update(App& app, msg::SetCanvasSizeWidth& m) {
    return handlers::assign(app, &App::canvas_size_width, m.value);
}

ui::Task update(App& app, msg::SetCanvasSizeHeight& m) {
    return handlers::assign(app, &App::canvas_size_height, m.value);
}

ui::Task update(App& app, msg::SetCanvasSizeAnchor& m) {
    app.canvas_size_anchor = {m.row, m.column};
    return app.finish_update();
}

ui::Task update(App& app, msg::ApplyCanvasSize&) {
    if (app.documents.empty()) return app.finish_update();
    settle_before_whole_document_change(app);
    DocumentTab& tab = app.active_tab();
    const adjustment_session::CanvasSizeRequest request{app.canvas_size_anchor.first, app.canvas_size_anchor.second,
                                                        app.canvas_size_width, app.canvas_size_height,
                                                        app.image_menu_dialogs.canvas_size_relative};
    // Turns the entries, relative or absolute, into a final size and the placing of the old
    // content. The task uses this plan, while the way at once hands the request over again.
    const auto plan = adjustment_session::plan_canvas_size(tab, request);
    if (!plan) return finish_apply(app, std::unexpected(plan.error()), true);
    // The plan is compared, not the entries: with a relative size those are not the new sides.
    const bool changes = plan->width != tab.engine.document.width || plan->height != tab.engine.document.height;
    if (changes && tasks::whole_document_runs_as_task(tab, plan->width, plan->height)) {
        // The plan is copied into the change, because the local one is gone when the task runs.
        return close_for_task(app, tasks::change_whole_document(
                                       app, "Resizing the canvas",
                                       [plan = *plan](document::Document& d) {
                                           return d.resize_canvas(plan.width, plan.height, plan.horizontal,
                                                                  plan.vertical);
                                       },
                                       whole_document_ended("Canvas Size")));
    }
    auto result = adjustment_session::apply_canvas_size(tab, request);
    // The canvas outline follows the selection mask to the new size.
    if (result && *result) tab.set_selection(tab.engine.document.selection_mask);
    return finish_apply(app, result, true);
}

ui::Task update(App& app, msg::SetImageDialogField& m) {
    store_field(app, m.field);
    return app.finish_update();
}

ui::Task update(App& app, msg::ApplyImageDialog&) {
    const ImageMenuDialogState& s = app.image_menu_dialogs;
    // Kept in a copy, because open_dialog is reset once a task begins and the callback still has
    // to know which dialog it belongs to.
    const DialogKind::Kind kind = app.open_dialog.kind;
    std::string_view unavailable;
    // The three operations that are not offered give their name instead of a result, and a name
    // ends the Apply with the message below. This comes before the check for a document, so the
    // user is told even when none is open.
    switch (kind) {
    case DialogKind::VectorizeBitmap: unavailable = image_operations::vectorize_bitmap(); break;
    case DialogKind::Wavelet: unavailable = image_operations::wavelet_processing(); break;
    case DialogKind::Variables:
        // Nothing reads the dialog's values: the operation is not offered.
        unavailable = image_operations::apply_variables(s.variables_name);
        break;
    default: break;
    }
    if (!unavailable.empty()) {
        app.image_menu_dialogs.error = not_available(unavailable);
        return app.finish_update();
    }
    // false counts as a success without a change, so Apply without a document just closes the
    // dialog.
    if (app.documents.empty()) return finish_apply(app, false, false);
    auto& engine = app.active_tab().engine;
    // A kind without a case below keeps this value, and its dialog closes as if nothing had
    // changed.
    std::expected<bool, std::string> result = false;
    switch (kind) {
    case DialogKind::ReduceColors:
        // The colours would change under the mask being painted, or around
        // pixels floating in a box.
        if (menus::filters_wait(app.active_tab())) {
            app.image_menu_dialogs.error = menus::why_filters_wait(app.active_tab(), "Reduce Colors");
            return app.finish_update();
        }
        // `result` is not used here: the filter reports through dialog_filter_ended, whether it
        // ran at once or as a task.
        return close_for_task(
            app, tasks::filter_active_layer_checked(
                     app, "reduce_colors",
                     image_operations::reduce_colors_params({s.reduce_colors_count,
                                                             static_cast<std::uint8_t>(s.reduce_colors_palette),
                                                             s.reduce_colors_dither}),
                     dialog_filter_ended(kind, "Reduce Colors"), "Reducing colours"));
    case DialogKind::ApplyImage: {
        // Filled by position: source, opacity, invert, blend, channel. The blend comes before the
        // channel, and both are bytes, so swapping them would compile and apply the wrong choices.
        const image_operations::ApplyImageOptions options{s.apply_image_source, s.apply_image_opacity,
                                                          s.apply_image_invert,
                                                          static_cast<std::uint8_t>(s.apply_image_blend),
                                                          static_cast<std::uint8_t>(s.apply_image_channel)};
        if (auto task = apply_image_as_task(app, options)) return close_for_task(app, std::move(*task));
        result = image_operations::apply_image(engine, options);
        break;
    }
    case DialogKind::BitmapMode: {
        // The order is palette name, colour count, dithering, threshold. A bitmap takes just the
        // threshold from its dialog, and Indexed Color below just the first three.
        const engine_api::ColorModeOptions options{"", 0, false, s.bitmap_threshold};
        if (auto task = convert_as_task(app, document::ColorMode::Bitmap, options))
            return close_for_task(app, std::move(*task));
        result = convert(app, document::ColorMode::Bitmap, options);
        break;
    }
    case DialogKind::Trim: {
        // The order matters: settling may itself change the document, so it comes first. The
        // history count and the copy of the selection are then taken before the trim, since
        // deselect_with_step needs them as they were.
        settle_before_whole_document_change(app);
        const std::uint64_t pushes = engine.document.history.pushes();
        auto before = handlers::selection_copy(app.active_tab());
        result = image_operations::trim_document(
            engine, {s.trim_based_on == TrimBasis::CornerPixelColor, s.trim_sample_corner == TrimCorner::BottomRight,
                     s.trim_edges});
        // A trim that failed or found nothing to cut leaves the selection alone.
        if (result && *result) handlers::deselect_with_step(app.active_tab(), pushes, std::move(before));
        // Returns by itself because the canvas size may have changed and a full upload is needed;
        // the conversions and Apply Image share the last line, which asks for none.
        return finish_apply(app, result, true);
    }
    case DialogKind::IndexedColor: {
        const engine_api::ColorModeOptions options{
            widget_messages::palette_mode_name(static_cast<std::uint8_t>(s.indexed_palette)), s.indexed_colors,
            s.indexed_dither, 0};
        if (auto task = convert_as_task(app, document::ColorMode::Indexed, options))
            return close_for_task(app, std::move(*task));
        result = convert(app, document::ColorMode::Indexed, options);
        break;
    }
    default: break;
    }
    return finish_apply(app, result, false);
}

ui::Task update(App& app, msg::DialogConfirm& m) {
    // The same message answers other prompts too; here it counts for Expand Canvas alone.
    if (app.open_dialog.kind != DialogKind::ExpandCanvas) return app.finish_update();
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        const ExpandCanvasSizes sizes = app.open_dialog.expand_sizes();
        // Only the directions in which the picture is larger grow; the old
        // content keeps the top-left corner. A refused resize still pastes.
        settle_before_whole_document_change(app);
        // Taken after settling and before the resize, for the same reason as in Trim.
        const std::uint64_t pushes = tab.engine.document.history.pushes();
        auto before = handlers::selection_copy(tab);
        // Each side takes the larger of the two: a 3000 x 500 picture on a 2000 x 1000 canvas
        // gives 3000 x 1000.
        const std::uint32_t w = std::max(sizes.picture_width, sizes.canvas_width);
        const std::uint32_t h = std::max(sizes.picture_height, sizes.canvas_height);
        if (auto room = engine_api::room_for_canvas(tab.engine.document, w, h, false); !room)
            show_failure(app, room.error());
        else tab.engine.resize_canvas(w, h);
        handlers::deselect_with_step(tab, pushes, std::move(before));
        tab.full_upload = true;
        // Has to follow the resize, so that the picture is placed on the larger canvas and not on
        // the old one.
        clipboard::place_pending_paste(app);
        app.invalidate_composite();
        app.invalidate_panels();
    }
    app.open_dialog = DialogKind{};
    return handlers::render_now(app);
}

}  // namespace mesk::ordra_gui::dialogs::image_menu
