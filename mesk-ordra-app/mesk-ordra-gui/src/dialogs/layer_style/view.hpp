#pragma once
// The Layer Style dialog: the ten effect kinds of the active layer, each with
// an ON/OFF button, and the effect editor of the chosen kind beside them. OK
// keeps what was done; Cancel puts the layer's styles back as they were when
// the dialog opened.

#include "dialogs/kit/frame.hpp"

#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <limits>
#include <vector>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::dialogs::layer_style {

struct Input : Frame {
    std::vector<protocol::LayerStyle> styles;
    std::size_t selected = 0;
    // The width of the room the card opens in: a card made wide for large
    // text takes no more.
    float room_width = std::numeric_limits<float>::infinity();
};

ui::Element view(const Input& input);
Input input(const App& app);

}  // namespace mesk::ordra_gui::dialogs::layer_style
