#pragma once
// What one fuzz input may allocate. Under libFuzzer (`make fuzz`) the readers
// run with the editor's own limits, the picture budget of this machine, so a
// small input that costs more than it books is a finding there. The test
// suite's replay of the corpus (MESK_FUZZ_REPLAY, fuzz_main.cpp) runs beside
// every other test on busy two-core machines: it keeps a small budget, so the
// seeds that declare gigabytes are refused at once instead of being built.

#include <cstdint>

#include "mesk/support/memory.hpp"

namespace mesk::fuzz {

#ifdef MESK_FUZZ_REPLAY
inline constexpr bool kReplay = true;
#else
inline constexpr bool kReplay = false;
#endif

// The budget of one open (or one script run).
inline std::uint64_t picture_budget() { return kReplay ? std::uint64_t{16} << 20 : memory::picture_budget_bytes(); }

}  // namespace mesk::fuzz
