#include "mesk/blend/blend_pixel.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::blend {

std::uint32_t dissolve_threshold() { return rng::thread_rng().next_u32(); }

}  // namespace mesk::blend
