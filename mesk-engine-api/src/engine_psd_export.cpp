// Saving as PSD: the layers are brought up to date with their tiles, the
// whole document is composited, and the writer builds the file in memory and
// replaces the target in one step.

#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/support/large_buffer.hpp"

namespace mesk::engine_api {

std::expected<void, std::string> Engine::export_psd(const std::string& path) {
    sync_dirty_tiles();
    auto composite =
        composite::composite_layers_parallel(document.layers, document.width, document.height, document.patterns);
    auto written = psd_saver::export_psd(document.layers, document.width, document.height, composite,
                                         document.color_mode, path, document.patterns, document.resolution_ppi);
    // The next full pass reuses the canvas.
    large_buffer::give_back(std::move(composite));
    return written;
}

}  // namespace mesk::engine_api
