#pragma once
// The compiled-in asset files (generated at build time by pack_assets).

#include <cstddef>

namespace mesk::ordra_gui::assets_data {

struct EmbeddedFile {
    const char* path;  // relative to the asset root, "/" separated
    const unsigned char* bytes;
    std::size_t size;
};

// The three root files first, then the "icons" folder in name order.
extern const EmbeddedFile kFiles[];
extern const std::size_t kFileCount;

}  // namespace mesk::ordra_gui::assets_data
