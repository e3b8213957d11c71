#pragma once
// What a loader may allocate at most: no file gets more memory than the
// machine has, whatever it declares.

#include <cstdint>

namespace mesk::memory {

// The machine's physical memory in bytes (16 GiB when it cannot be read).
std::uint64_t machine_memory_bytes();

}  // namespace mesk::memory
