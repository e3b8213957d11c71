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

// A rectangle of a buffer laid out in rows: `rows` rows of `row_bytes`
// bytes each, the first at `data`, each `stride` bytes after the one before.
struct Band {
    std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    std::size_t row_bytes = 0;
    std::size_t rows = 0;
};

// Makes the pages under `band` on a thread of its own, so that the first
// writes there later cost no fault: a stroke about to be laid there then
// costs what strokes on painted pixels do. Not a byte changes, and the
// buffer may be freed meanwhile (a range no longer mapped is passed over).
// A newer call takes the place of one not yet done; where the system cannot
// make pages ahead, nothing happens.
void ready_in_background(const Band& band) noexcept;
// Gives back to the system the pages under `band` that lie wholly inside
// [buffer, buffer + size) and hold only zeros (as pages made ahead and never
// painted do): they read as zeros still, and cost no memory until written.
// Only for a buffer no other thread writes meanwhile.
void give_back_zero_pages(std::uint8_t* buffer, std::size_t size, const Band& band) noexcept;
// Waits until the pages asked for so far are made (or passed over).
void wait_ready_in_background() noexcept;

}  // namespace mesk::pixel_pages
