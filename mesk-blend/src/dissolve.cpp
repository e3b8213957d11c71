#include "mesk/blend/blend_pixel.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::blend {

// The lowest byte is uniform over 0..254 (never 255): a source of alpha a/255
// then shows with chance exactly a/255, so an opaque layer at full opacity
// shows everywhere, as in Normal, and a clear one nowhere.
std::uint32_t dissolve_threshold() { return rng::thread_rng().next_u32() % 255u; }

}  // namespace mesk::blend
