#pragma once
// What the vector-shape tests share: an App driven through App::update, the
// protocol's shape names, a filled rectangle with a 2 px stroke, and the
// shapes of the active layer.

#include "dispatch_fixture.hpp"

#include <mesk/engine_api/engine.hpp>

namespace mesk::ordra_gui::test {

using protocol::ShapeBox;
using protocol::VectorShape;
namespace shape = protocol::shape;

inline shape::Rect rect(float x1, float y1, float x2, float y2) {
    return shape::Rect{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .stroke = 2, .fill = true};
}

inline const std::vector<VectorShape>& shapes_of(App& app) {
    const auto& doc = app.active_tab().engine.document;
    return *doc.layers[doc.active_layer].data.shapes();
}

}  // namespace mesk::ordra_gui::test
