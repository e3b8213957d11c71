#pragma once
// Installs the vector rasteriser and the text renderer as the engine's hooks,
// so that tile syncs draw dirty vector layers and history steps re-render text
// layers. Called once at start-up, before any engine is used.

namespace mesk::engine_api {

void install_vector_text_hooks();

}  // namespace mesk::engine_api
