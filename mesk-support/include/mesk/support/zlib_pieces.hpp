#pragma once
// One zlib stream of a large buffer, compressed in pieces side by side. Each
// piece is raw deflate data primed with the 32 KiB before it as dictionary
// (so little ratio is lost) and ended by a full flush, the last one by the
// final block; joined behind one zlib header and followed by the Adler-32 of
// the whole buffer, they form the one stream every reader expects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace mesk::zlib_pieces {

inline constexpr std::size_t kPiece = std::size_t{4} << 20;

// Pieces of kPiece bytes covering `bytes` (at least one).
std::size_t piece_count(std::size_t bytes);

struct Piece {
    std::vector<std::uint8_t> bytes;
    unsigned long adler = 1;
};

// Piece `index` of `in` at deflate `level`.
std::expected<Piece, std::string> compress_piece(std::span<const std::uint8_t> in, std::size_t index, int level);

// The two bytes that open the stream, and the four that close it: the
// Adler-32 of `bytes` input bytes compressed as `pieces` (whose bytes may
// already be gone).
std::array<std::uint8_t, 2> stream_head(int level);
std::array<std::uint8_t, 4> stream_tail(std::size_t bytes, std::span<const Piece> pieces);

// The zlib stream of `in` from all its pieces, in order (they are emptied).
std::vector<std::uint8_t> join(std::span<const std::uint8_t> in, std::vector<Piece>& pieces, int level);

// The whole buffer: pieces compressed on the data-parallel pool and joined.
std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> in, int level);

}  // namespace mesk::zlib_pieces
