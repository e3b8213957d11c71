/*
 * Decides whether a save in place must first ask the user something, and words that question.
 * ask_before_saving takes the answer record left in app.save_check, lets save_question look for
 * the next open question, and either lets the save go on or stores a new record and opens the
 * dialog. The record carries the questions already passed as bits, so a save can stop several
 * times and moves one question further with each answer. save_check_text only reads the tab and
 * can be called whenever the dialog is drawn.
 */
#include "files/save_checks.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "document/file_stamp.hpp"
#include "document/open_file.hpp"


#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace mesk::ordra_gui::files {

namespace {

// The mask works only while each SaveQuestion value has a bit of its own.
std::uint8_t bit(SaveQuestion q) { return static_cast<std::uint8_t>(q); }

// One setting away from the default is enough to make a layer count as lost; opacity is compared
// exactly, so 0.99 is not plain.
bool plain_picture_layer(const protocol::Layer& layer) {
    return layer.layer_type == protocol::LayerType::Raster && !layer.adjustment && !layer.mask &&
           layer.styles.empty() && layer.effects.empty() && layer.visible && layer.opacity == 1.0f &&
           layer.fill_opacity == 1.0f && layer.blend_mode == blend::BlendMode::Normal && !layer.clipping_mask;
}

std::string format_name(const std::filesystem::path& path) {
    std::string ext = file_extension(path).value_or(std::string());
    // Only ASCII letters are raised, independent of the locale: "tiff" becomes "TIFF" and other
    // bytes stay.
    std::ranges::transform(ext, ext.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return ext;
}

}  // namespace

std::size_t layers_a_flat_file_loses(const document::Document& document) {
    const auto& layers = document.layers;
    // One plain layer gives 0, one layer with a mask gives 1, and two plain layers give 2, since
    // their separation is lost.
    if (layers.size() == 1 && plain_picture_layer(layers.front())) return 0;
    return layers.size();
}

std::optional<SaveQuestion> save_question(const DocumentTab& tab, const std::filesystem::path& path,
                                          std::uint8_t passed) {
    // True while the question has not been passed. It is tested first, so a question already
    // passed does not repeat its check, such as the look at the disk.
    const auto ask = [&](SaveQuestion q) { return (passed & bit(q)) == 0; };
    if (ask(SaveQuestion::ChangedOnDisk) && changed_on_disk(path, tab.file_stamp)) return SaveQuestion::ChangedOnDisk;
    if (ask(SaveQuestion::OpenedIncompletely) && !tab.open_losses.empty()) return SaveQuestion::OpenedIncompletely;
    // An agreement kept on the tab silences this question for later saves too, unlike a passed
    // bit, which counts for one save.
    if (ask(SaveQuestion::Flatten) && !tab.flatten_agreed) {
        const auto ext = file_extension(path);
        if (ext && is_flat_picture_extension(*ext) && layers_a_flat_file_loses(tab.engine.document) > 0)
            return SaveQuestion::Flatten;
    }
    return std::nullopt;
}

bool ask_before_saving(App& app, bool close_after_save) {
    DocumentTab& tab = app.active_tab();
    // A document without a path has no file to replace.
    if (!tab.path) return false;
    // The questions this save has been told to go past: those of the answer
    // just given, for this document; any other record is spent.
    std::uint8_t passed = 0;
    // The record is taken out whatever it says. It counts only for the same document and only once
    // the dialog is no longer open, because an open dialog means the question is still unanswered.
    if (auto answered = std::exchange(app.save_check, std::nullopt);
        answered && answered->document_serial == tab.serial && app.open_dialog != DialogKind::SaveCheck)
        passed = answered->passed;
    const auto question = save_question(tab, *tab.path, passed);
    if (!question) return false;
    // The record holds the bits passed so far, without the bit of this new question. That bit has
    // to be added when the user goes on, or the same question would come up again.
    app.save_check = PendingSaveCheck{*question, tab.serial, close_after_save, passed};
    app.open_dialog = DialogKind::SaveCheck;
    app.dialog_offset = {0.0f, 0.0f};
    return true;
}

SaveCheckText save_check_text(SaveQuestion question, const DocumentTab& tab) {
    const std::string file = tab.path ? format_name(*tab.path) : std::string();
    switch (question) {
    case SaveQuestion::ChangedOnDisk:
        return {"File Changed on Disk",
                fmt::format("\"{}\" was changed on disk (by another program or another tab) since this tab opened "
                            "or saved it. Replacing it loses those changes.",
                            tab.name),
                "Replace", "Save As..."};
    case SaveQuestion::OpenedIncompletely: {
        std::string what = tab.open_losses.empty() ? std::string() : tab.open_losses.front();
        // With three losses the text names the first and adds "(and 2 more)".
        if (tab.open_losses.size() > 1) what += fmt::format(" (and {} more)", tab.open_losses.size() - 1);
        return {"Replace Damaged File?",
                fmt::format("\"{}\" did not open whole: {}. Saving replaces the file, and what could not be read "
                            "is lost from it.",
                            tab.name, what),
                "Replace", "Save As..."};
    }
    case SaveQuestion::Flatten: {
        const std::size_t n = layers_a_flat_file_loses(tab.engine.document);
        std::string text = n == 1 ? fmt::format("Flatten the layer into {}? Its mask, effects and layer settings are "
                                                "not kept in this file.",
                                                file)
                                  : fmt::format("Flatten {} layers into {}? The layers are not kept in this file.", n,
                                                file);
        return {"Save Flattened?", std::move(text), "Save Flattened", "Save As MESK..."};
    }
    }
    return {};
}

}  // namespace mesk::ordra_gui::files
