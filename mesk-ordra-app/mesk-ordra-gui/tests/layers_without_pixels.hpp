#pragma once
// The two kinds of layer that hold no pixels of their own, each made in an
// engine, with what the window says of it when a step needs pixels there.

#include <mesk/engine_api/engine.hpp>
#include <mesk/protocol/adjustment.hpp>

#include <array>
#include <cstdint>
#include <functional>

namespace mesk::ordra_gui::test {

struct LayerWithoutPixels {
    const char* what;
    std::function<std::uint64_t(engine_api::Engine&)> make;  // returns the new layer's id
    const char* reason;                                      // follows "Nothing to …: "
};

inline const std::array<LayerWithoutPixels, 2>& layers_without_pixels() {
    static const std::array<LayerWithoutPixels, 2> kinds{{
        {"group", [](engine_api::Engine& engine) { return *engine.group_layer(engine.document.layers[0].id, "G"); },
         "\"G\" is a group; choose a layer in it"},
        {"adjustment",
         [](engine_api::Engine& engine) {
             return *engine.try_add_adjustment_layer("Hue", protocol::adjustment::HueSaturation{10, 0, 0});
         },
         "\"Hue\" is an adjustment layer"},
    }};
    return kinds;
}

}  // namespace mesk::ordra_gui::test
