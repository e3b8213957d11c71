#pragma once
// The Recolor tool: the picked source colour, the running session with the
// pixels it recolours from, and a preview waiting to be shown.

#include <mesk/recolor/recolor.hpp>
#include <mesk/support/pixel_bytes.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mesk::ordra_gui {

// The document and layer a Recolor session belongs to.
struct RecolorSessionKey {
    std::size_t document = 0;
    std::uint64_t layer_id = 0;
    friend bool operator==(const RecolorSessionKey&, const RecolorSessionKey&) = default;
};

namespace state {

struct Recolor {
    std::optional<recolor::SampledColor> recolor_source;
    std::optional<recolor::RecolorSession> recolor_session;
    std::optional<RecolorSessionKey> recolor_session_key;
    std::optional<PixelBytes> recolor_base_pixels;
    std::optional<PixelBytes> recolor_before;  // the layer as the session began
    bool recolor_preview_pending = false;
};

}  // namespace state
}  // namespace mesk::ordra_gui
