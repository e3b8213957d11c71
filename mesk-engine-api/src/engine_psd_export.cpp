// Saving as PSD: the layers are brought up to date with their tiles, the
// whole document is composited, and the writer builds the file in memory and
// replaces the target in one step.

#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/psd_saver/export.hpp"

namespace mesk::engine_api {

std::expected<void, std::string> Engine::export_psd(const std::string& path) {
    sync_dirty_tiles();
    const auto composite =
        composite::composite_layers_parallel(document.layers, document.width, document.height, document.patterns);
    return psd_saver::export_psd(document.layers, document.width, document.height, composite, document.color_mode,
                                 path, document.patterns);
}

}  // namespace mesk::engine_api
