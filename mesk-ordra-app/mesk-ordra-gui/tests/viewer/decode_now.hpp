#pragma once
// Runs the viewer's preview decode here, on the test's thread, until no
// picture is wanted: what the worker pool and the answer message do.

#include "viewer/pictures.hpp"
#include "viewer/viewer_state.hpp"

namespace mesk::ordra_gui::test {

inline void decode_preview_now(viewer::ViewerState& state) {
    while (auto job = state.take_preview_job())
        state.store_preview(job->request, job->path, viewer::decode_preview(job->path, job->stop));
}

}  // namespace mesk::ordra_gui::test
