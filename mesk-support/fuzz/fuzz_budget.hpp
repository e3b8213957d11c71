#pragma once
// What one fuzz input may allocate. Under libFuzzer (`make fuzz`) the readers
// run with the editor's own limits (an eighth of the machine, the size that
// scripts/run-fuzz lets the process grow to), so a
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
inline std::uint64_t picture_budget() { return kReplay ? std::uint64_t{16} << 20 : memory::machine_memory_bytes() / 8; }

}  // namespace mesk::fuzz
