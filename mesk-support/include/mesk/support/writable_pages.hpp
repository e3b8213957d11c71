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

// Whether any of the n bytes at p is not zero, read 64 at a time.
bool bytes_set(const std::uint8_t* p, std::size_t n) noexcept;

// Makes the pages of [data, data + n) on a thread of its own, so that the
// first writes there later cost no fault: the first stroke on a layer just
// made or chosen then costs what the strokes after it do. Not a byte
// changes, and the range may be freed meanwhile (a range no longer mapped is
// passed over). A newer call takes the place of one not yet done; where the
// system cannot make pages ahead, nothing happens.
void ready_in_background(std::uint8_t* data, std::size_t n) noexcept;
// Waits until the pages asked for so far are made (or passed over).
void wait_ready_in_background() noexcept;

}  // namespace mesk::pixel_pages
