#pragma once
// What a document keeps of its layer pictures for the Layers panel, made by
// the panel cache refresh and drawn by the panel without further work: the
// image handles keep their identity until the picture changes, so the
// window uploads each picture once.

#include <mesk/ui/image_handle.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace mesk::ordra_gui {

struct LayerThumbnail {
    std::uint32_t width = 48;
    std::uint32_t height = 0;
    ui::ImageHandle image;  // width x height opaque RGBA
};

// The picture of a layer's mask; none when the mask's size fits neither the
// layer nor its bounds (the panel then shows the word "Mask").
struct MaskThumbnail {
    std::optional<ui::ImageHandle> image;
};

using LayerThumbnails = std::unordered_map<std::uint64_t, LayerThumbnail>;
using MaskThumbnails = std::unordered_map<std::uint64_t, MaskThumbnail>;

}  // namespace mesk::ordra_gui
