#pragma once
// What a part of a large pixel buffer costs once written. Large buffers are
// handed out by the system a page at a time, on the first write to the page,
// so a reader books a layer by the pages its pixels will lie on.

#include <cstdint>

namespace mesk::memory {

// What `rows` rows of a pixel buffer of `row_bytes` bytes a row take once
// `span_bytes` of each row are written: the 4 KiB pages those spans lie on,
// never more than the rows themselves.
std::uint64_t written_rows_bytes(std::uint64_t row_bytes, std::uint64_t span_bytes, std::uint64_t rows);

}  // namespace mesk::memory
