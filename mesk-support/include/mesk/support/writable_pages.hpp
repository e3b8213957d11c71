#pragma once
// Making the pages of a buffer writable ahead of a read-modify-write pass.

#include <cstddef>
#include <cstdint>

namespace mesk::pixel_pages {

// Makes the pages of [data, data + n) writable before they are read, without
// changing a byte. A page never written that is read first is mapped to the
// system's shared page of zeros, and the write after it costs a second fault
// and a flush of every core's address cache; written to first, it costs one
// fault. Pages already made cost one locked add each.
void ready_for_writing(std::uint8_t* data, std::size_t n) noexcept;

}  // namespace mesk::pixel_pages
