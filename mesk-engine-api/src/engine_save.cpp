// Saving from a read-only view of the document: the native, PSD, KRA and
// flattened writers, which the engine's own save calls and the application
// runs off the window's thread.
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/save_source.hpp"
#include "mesk/io/layer_io.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/native/preview.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::engine_api {

namespace {

// The composite takes about the first fifth of a save, the file the rest.
constexpr double kCompositeShare = 0.2;

// Runs inside the first fifth of the progress range. The stage is a local, so it has ended by the
// time a writer opens its own stage for the rest.
PixelBytes composite_of(const SaveSource& source) {
    progress::Stage stage(0.0, kCompositeShare);
    PixelBytes composite =
        composite::composite_layers_parallel(source.layers, source.width, source.height, source.patterns);
    progress::report(1, 1);
    return composite;
}

// The error for a save that was asked to stop. The writers return it between the composite and the
// file, before the path is handed on, so nothing has been written to the target yet.
std::unexpected<std::string> stopped() { return std::unexpected(std::string(progress::kStoppedText)); }

}  // namespace

// Needs the engine itself, because the tiles are synced before the layers are taken. The writers
// get only the result, so whatever they need from the engine has to be gathered here.
SaveSource save_source(Engine& engine) {
    engine.sync_dirty_tiles();
    const auto& document = engine.document;
    SaveSource source;
    source.layers = document.layers;
    source.patterns = document.patterns;
    source.width = document.width;
    source.height = document.height;
    source.resolution_ppi = document.resolution_ppi;
    source.color_mode = document.color_mode;
    source.bits_per_channel = document.bits_per_channel;
    source.palette = document.palette;
    source.name = document.name;
    // The index becomes an id. With no layers the test is 0 < 0, so the id keeps its default
    // instead of reading past the list.
    if (document.active_layer < document.layers.size()) source.active_layer_id = document.layers[document.active_layer].id;
    // One entry per layer in the same order, so text_metrics[i] belongs to layers[i]; layers
    // without text keep a default entry. The measuring is done here because it goes through the
    // engine, which the writers do not have.
    source.text_metrics.assign(document.layers.size(), protocol::TextMetrics{});
    for (std::size_t i = 0; i < document.layers.size(); ++i)
        if (const auto* t = document.layers[i].data.text())
            source.text_metrics[i] = engine.text_metrics(t->font, t->size);
    return source;
}

// The preview is optional: a canvas with a zero side, an empty composite or a preview that cannot
// be made leaves it unset, and the document is still saved.
std::expected<void, std::string> write_native(const SaveSource& source, const std::filesystem::path& path) {
    std::optional<native::NativePreview> preview;
    if (source.width != 0 && source.height != 0) {
        const auto composite = composite_of(source);
        if (!composite.empty()) {
            if (auto p = native::make_native_preview(composite, source.width, source.height)) preview = std::move(*p);
        }
    }
    if (progress::stop_requested()) return stopped();
    native::NativeDocument doc;
    doc.active_layer_id = source.active_layer_id;
    doc.name = source.name;
    doc.palette = source.palette;
    // The source is read-only and the native document holds layers of its own, so they are cloned
    // rather than moved.
    doc.layers = protocol::clone_layers(source.layers);
    doc.canvas_width = source.width;
    doc.canvas_height = source.height;
    doc.resolution_ppi = source.resolution_ppi;
    doc.bits_per_channel = static_cast<std::uint8_t>(source.bits_per_channel);
    doc.color_mode = static_cast<std::uint8_t>(source.color_mode);
    doc.patterns.assign(source.patterns.begin(), source.patterns.end());
    progress::Stage file(kCompositeShare, 1.0);
    return native::save_native_document(doc, preview, path);
}

// A stop requested during compositing is caught before the exporter is given the path. The text
// metrics go along because the exporter has no engine to measure fonts with.
std::expected<void, std::string> write_psd(const SaveSource& source, const std::filesystem::path& path) {
    const auto composite = composite_of(source);
    if (progress::stop_requested()) return stopped();
    progress::Stage file(kCompositeShare, 1.0);
    return psd_saver::export_psd(source.layers, source.width, source.height, composite, source.color_mode, path,
                                 source.patterns, source.resolution_ppi, source.text_metrics);
}

// Takes the same steps as write_psd, except that the colour mode is not passed on.
std::expected<void, std::string> write_kra(const SaveSource& source, const std::filesystem::path& path) {
    const auto composite = composite_of(source);
    if (progress::stop_requested()) return stopped();
    progress::Stage file(kCompositeShare, 1.0);
    return kra::kra_export::export_kra(source.layers, source.width, source.height, composite, path, source.patterns,
                                       source.resolution_ppi, source.text_metrics);
}

std::expected<void, std::string> write_flattened(const SaveSource& source, const std::filesystem::path& path,
                                                 std::string_view extension) {
    // Refused before the composite is drawn; the other writers have no such test and accept a
    // document without layers.
    if (source.layers.empty()) return std::unexpected(std::string("No layers to save"));
    // save_image takes a layer, so the composite is wrapped in a temporary one; the layers of the
    // source stay as they are.
    protocol::Layer flat;
    flat.name = "Flattened";
    flat.width = source.width;
    flat.height = source.height;
    flat.pixels = composite_of(source);
    if (progress::stop_requested()) return stopped();
    progress::Stage file(kCompositeShare, 1.0);
    return io::save_image(flat, path, extension);
}

}  // namespace mesk::engine_api
