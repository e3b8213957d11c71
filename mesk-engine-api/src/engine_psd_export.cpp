// Saving as PSD: the layers are brought up to date with their tiles, the
// whole document is composited, and the writer builds the file in memory and
// replaces the target in one step.

#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/save_source.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/support/large_buffer.hpp"

namespace mesk::engine_api {

std::expected<void, std::string> Engine::export_psd(const std::string& path) { return write_psd(save_source(*this), path); }

}  // namespace mesk::engine_api
