#include "mesk/brush_engine/media_models.hpp"

#include "mesk/brush_engine/spray.hpp"
#include "mesk/brush_engine/wet_paint.hpp"

namespace mesk::brush_engine {

namespace {

MediaModels built_in_models() {
    MediaModels m;
    m.spray = stamp_spray;
    m.wet_start = new_wet_brush_state;
    m.wet_paint = render_wet_paint;
    return m;
}

}  // namespace

MediaModels& media_models() {
    static MediaModels models = built_in_models();
    return models;
}

}  // namespace mesk::brush_engine
