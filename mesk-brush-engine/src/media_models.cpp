#include "mesk/brush_engine/media_models.hpp"

namespace mesk::brush_engine {

MediaModels& media_models() {
    static MediaModels models;
    return models;
}

}  // namespace mesk::brush_engine
