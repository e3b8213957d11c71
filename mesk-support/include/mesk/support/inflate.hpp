#pragma once
// Bounded deflate decoding for every reader: the output never grows past the
// size the caller says it must have, and never past what the input can
// expand to, so a small stream that claims a huge size costs nothing.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::inflate {

enum class Wrapper : std::uint8_t { Zlib, Gzip, Raw };

// Deflate packs at most this many output bytes into one input byte.
inline constexpr std::uint64_t kMaxRatio = 1032;

// The most `input_bytes` of deflate data can decode to.
std::uint64_t max_output(std::uint64_t input_bytes);

struct Inflated {
    PixelBytes bytes;
    bool complete = false;  // the stream reached its end marker
    bool more = false;      // the stream goes on past the limit
};

// Decodes at most `limit` bytes. `expected` is the size the caller foresees;
// the buffer starts at that (or at what the input can give, when less) and
// grows with the data. A stream cut short gives what was decoded, with
// `complete` false. Errors: "corrupt deflate stream", "out of memory".
std::expected<Inflated, std::string> inflate_at_most(std::span<const std::uint8_t> in, std::uint64_t limit,
                                                     Wrapper wrapper = Wrapper::Zlib, std::uint64_t expected = 0);

struct Streamed {
    bool complete = false;  // the stream reached its end marker
    bool more = false;      // the stream goes on past the limit
    bool stopped = false;   // the sink asked to stop
};

// Decodes at most `limit` bytes a piece at a time, handing each piece to
// `sink`, which returns false to stop: a reader that looks at the data as it
// comes can refuse it before holding all of it. Errors as inflate_at_most.
std::expected<Streamed, std::string> inflate_pieces(std::span<const std::uint8_t> in, std::uint64_t limit,
                                                    Wrapper wrapper,
                                                    const std::function<bool(std::span<const std::uint8_t>)>& sink);

// Decodes exactly `out.size()` bytes into `out`. Errors: "corrupt deflate
// stream", "the data ends after {} of {} bytes" and "the data holds more than
// {} bytes" (bytes after the stream's end marker are not looked at).
std::expected<void, std::string> inflate_exact(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                               Wrapper wrapper = Wrapper::Zlib);

}  // namespace mesk::inflate
