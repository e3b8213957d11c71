/*
 * Describes the file dialogs as plain request data and shows them through one task. The open
 * dialogs take their extensions from the picture formats the io library can load, with the
 * document formats added where they are accepted. Export and Save As share one cached format list,
 * which each filters or reorders for itself. Nothing here remembers which operation asked:
 * dialog_task reports only the path, and the caller has to record the purpose beforehand.
 */
#include "files/dialogs.hpp"

#include "messages/files.hpp"

#include <mesk/io/picture_format.hpp>

#include <utility>

namespace mesk::ordra_gui::files {

namespace {

using ui::FileDialogKind;
using ui::FileFilter;

// Every extension a picture is read under.
std::vector<std::string> picture_extensions() { return io::load_extensions(); }

// The formats a document can be saved in, in the order Save As lists them.
const std::vector<FileFilter>& save_formats() {
    // Built on the first call and shared afterwards. The three document formats come first, and
    // save_as_dialog_request relies on "MESK Native" being the front entry.
    static const std::vector<FileFilter> formats = [] {
        std::vector<FileFilter> out = {{"MESK Native", {"mesk"}}, {"Photoshop", {"psd"}}, {"Krita", {"kra"}}};
        for (const io::PictureFormat& f : io::picture_formats()) {
            if (!f.saved_by_documents) continue;
            FileFilter filter{std::string(f.name), {}};
            for (std::string_view e : f.save)
                if (!e.empty()) filter.extensions.emplace_back(e);
            out.push_back(std::move(filter));
        }
        return out;
    }();
    return formats;
}

ui::FileDialogRequest open_one(std::optional<std::string> title, std::vector<FileFilter> filters) {
    ui::FileDialogRequest r;
    r.kind = FileDialogKind::OpenFile;
    r.title = std::move(title);
    r.filters = std::move(filters);
    return r;
}

}  // namespace

ui::FileDialogRequest open_dialog_request() {
    // Each call returns a list of its own, so extending this one leaves the "Images" filter below
    // as it was.
    auto all = picture_extensions();
    all.insert(all.end(), {"mesk", "psd", "kra"});
    return open_one("Open Image", {{"All Supported Types", std::move(all)},
                                   {"Images", picture_extensions()},
                                   {"MESK Native", {"mesk"}},
                                   {"Photoshop", {"psd"}},
                                   {"Krita", {"kra"}}});
}

ui::FileDialogRequest import_image_dialog_request() {
    auto images = picture_extensions();
    // Layered psd and kra files can be imported as an image; mesk is not offered here.
    images.insert(images.end(), {"psd", "kra"});
    return open_one(std::nullopt, {{"Images", std::move(images)}});
}

ui::FileDialogRequest import_svg_dialog_request() { return open_one(std::nullopt, {{"SVG", {"svg"}}}); }

ui::FileDialogRequest import_brushes_dialog_request() {
    return open_one(std::nullopt, {{"Brushes", {"abr", "kpp"}}});
}

ui::FileDialogRequest sky_picture_dialog_request() {
    return open_one("Choose Sky Picture", {{"Images", picture_extensions()}});
}

ui::FileDialogRequest export_dialog_request() {
    ui::FileDialogRequest r;
    r.kind = FileDialogKind::SaveFile;
    r.title = "Export Image";
    // The document formats are left out by their display names, so these strings must stay equal
    // to those in save_formats.
    for (const FileFilter& f : save_formats())
        if (f.name != "MESK Native" && f.name != "Photoshop" && f.name != "Krita") r.filters.push_back(f);
    return r;
}

ui::FileDialogRequest save_as_dialog_request(std::string_view extension, std::string file_name,
                                             std::optional<std::filesystem::path> folder) {
    ui::FileDialogRequest r;
    r.kind = FileDialogKind::SaveFile;
    r.title = "Save As";
    const auto& formats = save_formats();
    r.filters.push_back(formats.front());  // "MESK Native" for an unknown extension
    // The comparison is exact, hence the need for a lower-case extension. With "psd" the front
    // entry becomes Photoshop, and the loop after this one adds MESK Native, Krita and the rest in
    // list order.
    for (const FileFilter& f : formats)
        for (const auto& ext : f.extensions)
            if (ext == extension) r.filters.front() = f;
    for (const FileFilter& f : formats)
        if (f.name != r.filters.front().name) r.filters.push_back(f);
    auto all = io::document_save_extensions();
    all.insert(all.end(), {"psd", "kra", "mesk"});
    r.filters.push_back({"All Supported Types", std::move(all)});
    r.file_name = std::move(file_name);
    // An empty folder counts as none, and the request then keeps its default.
    if (folder && !folder->empty()) r.folder = std::move(folder);
    return r;
}

ui::Task dialog_task(ui::FileDialogRequest request) {
    // A missing path is passed on as it is; the handler of msg::FileDialogResult takes it as a
    // cancelled dialog.
    return ui::file_dialog(std::move(request),
                           [](std::optional<std::filesystem::path> path) { return msg::FileDialogResult{std::move(path)}; });
}

}  // namespace mesk::ordra_gui::files
