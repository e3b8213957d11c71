#include "handlers.hpp"

#include <cmath>

namespace mesk::ordra_gui {

namespace {
template <class M>
ui::Task dispatch(App& app, M& m) {
    if constexpr (requires { handlers::canvas(app, m); }) return handlers::canvas(app, m);
    else if constexpr (requires { handlers::input(app, m); }) return handlers::input(app, m);
    else return handlers::window(app, m);
}
}  // namespace

ui::Task App::update(Message message) {
    advance_selection_phase();
    return std::visit([this](auto& m) { return dispatch(*this, m); }, message);
}

void App::advance_selection_phase() {
    const Instant now = std::chrono::steady_clock::now();
    const Instant previous = std::exchange(last_update_instant, now);
    for (const DocumentTab& tab : documents) {
        if (!tab.selection_bounds) continue;
        const auto elapsed = now > previous ? now - previous : std::chrono::steady_clock::duration::zero();
        const float seconds = std::chrono::duration<float>(elapsed).count();
        selection_phase = std::fmod(selection_phase + 0.5f * seconds, 1.0f);
        break;
    }
}

}  // namespace mesk::ordra_gui
