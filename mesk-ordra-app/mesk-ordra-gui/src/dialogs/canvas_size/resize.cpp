/*
 * Turns a canvas size request into a checked final size and carries it out on the tab's document.
 * apply_canvas_size() always plans first and stops at the plan's error, so the resize only
 * receives sizes that passed. Planning is more than a query: once the size is in range, it cancels
 * a clone stroke and records finished ones, even if the room check then refuses.
 */
#include "dialogs/canvas_size/resize.hpp"

#include "document/document_tab.hpp"

#include <mesk/engine_api/canvas_room.hpp>

#include <limits>

namespace mesk::ordra_gui::adjustment_session {

namespace {

document::CanvasAnchor anchor_of(std::uint64_t cell) {
    if (cell == 0) return document::CanvasAnchor::Start;
    if (cell == 2) return document::CanvasAnchor::End;
    return document::CanvasAnchor::Center;
}

}  // namespace

std::expected<CanvasSizePlan, std::string> plan_canvas_size(DocumentTab& tab, const CanvasSizeRequest& request) {
    auto& engine = tab.engine;
    // The sums are made in 64 bits so they cannot wrap: 800 wide with a relative -900 gives -100
    // and is refused below.
    const std::int64_t base_w = request.relative ? std::int64_t{engine.document.width} : 0;
    const std::int64_t base_h = request.relative ? std::int64_t{engine.document.height} : 0;
    const std::int64_t w = base_w + request.width;
    const std::int64_t h = base_h + request.height;
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (w < 1 || h < 1 || w > kMax || h > kMax)
        return std::unexpected(std::string("Final canvas dimensions must be at least 1 x 1 pixels"));
    // As the engine's own whole-document transforms: strokes still on their
    // way are recorded first.
    engine.cancel_clone_stroke();
    engine.record_finished_strokes();
    const CanvasSizePlan plan{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                              anchor_of(request.anchor_column), anchor_of(request.anchor_row)};
    // Asked after the strokes are recorded, so the document is measured as the resize will find
    // it.
    if (auto room = engine_api::room_for_canvas(engine.document, plan.width, plan.height, false); !room)
        return std::unexpected(room.error());
    return plan;
}

std::expected<bool, std::string> apply_canvas_size(DocumentTab& tab, const CanvasSizeRequest& request) {
    const auto plan = plan_canvas_size(tab, request);
    if (!plan) return std::unexpected(plan.error());
    auto& engine = tab.engine;
    auto result = engine.document.resize_canvas(plan->width, plan->height, plan->horizontal, plan->vertical);
    // The caches follow a changed canvas.
    if (result && *result) engine.rebuild_caches();
    return result;
}

}  // namespace mesk::ordra_gui::adjustment_session
