/*
 * Compresses a buffer as separate pieces in parallel and joins them into one ordinary zlib stream.
 * compress_piece makes raw deflate data and a checksum for each kPiece stretch of input; join puts
 * the two-byte head before them and the combined checksum after. The pieces must stay in input
 * order, because both the back-references and the checksum depend on it.
 */
#include "mesk/support/zlib_pieces.hpp"

#include <zlib.h>

#include <algorithm>

#include "mesk/support/parallel.hpp"

namespace mesk::zlib_pieces {

namespace {

constexpr std::size_t kWindow = std::size_t{32} << 10;

// The two header bytes zlib writes for a 32 KiB window at `level`.
std::uint16_t header(int level) {
    const unsigned flags = level < 2 ? 0 : level < 6 ? 1 : level == 6 || level == Z_DEFAULT_COMPRESSION ? 2 : 3;
    unsigned h = ((Z_DEFLATED + ((15 - 8) << 4)) << 8) | (flags << 6);
    // The header must be a multiple of 31. At level 6, h is 0x7880, which leaves 3, so 28 is added
    // and the bytes are 78 9C.
    h += 31 - h % 31;
    return static_cast<std::uint16_t>(h);
}

}  // namespace

// Empty input still gets one piece, which supplies the final block a stream needs.
std::size_t piece_count(std::size_t bytes) { return bytes <= kPiece ? 1 : (bytes + kPiece - 1) / kPiece; }

std::expected<Piece, std::string> compress_piece(std::span<const std::uint8_t> in, std::size_t index, int level) {
    const std::size_t from = std::min(in.size(), index * kPiece), to = std::min(in.size(), from + kPiece);
    z_stream zs{};
    // Negative window bits ask for raw deflate, without the header and checksum that the joined
    // stream carries only once.
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::unexpected(std::string("failed to start compression"));
    if (from > 0) {
        const std::size_t d = std::min(from, kWindow);
        // Primes the compressor with the input just before this piece, so matches can reach back
        // across the boundary. A decoder has those bytes in its window when it reads the joined
        // stream, but not when it starts at this piece.
        deflateSetDictionary(&zs, in.data() + from - d, static_cast<uInt>(d));
    }
    const bool last = to == in.size();
    // Only the last piece may hold the final block. The others end with a flush, which finishes on
    // a byte boundary so that the next piece can be appended directly.
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    Piece piece;
    // Room for a quarter of the input to start with (grown when needed): the
    // bound zlib gives is the input's size, and clearing that much for every
    // piece costs more than the compression of well-compressing pixels.
    piece.bytes.resize(std::min<std::size_t>(deflateBound(&zs, static_cast<uLong>(to - from)) + 16,
                                             (to - from) / 4 + (std::size_t{64} << 10)));
    zs.next_in = const_cast<Bytef*>(in.data() + from);
    zs.avail_in = static_cast<uInt>(to - from);
    for (;;) {
        const auto done = static_cast<std::size_t>(zs.total_out);
        // Set afresh on every round, since growing the vector may move its storage.
        zs.next_out = piece.bytes.data() + done;
        zs.avail_out = static_cast<uInt>(piece.bytes.size() - done);
        const int rc = deflate(&zs, flush);
        // Z_BUF_ERROR only says that no progress was possible with the room given, so the loop
        // grows the buffer and tries again.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            std::string why = zs.msg ? zs.msg : "zlib error";
            deflateEnd(&zs);
            return std::unexpected("compression failed: " + why);
        }
        // Finished once the final block is out, or the flush fully written.
        if (last ? rc == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out > 0) break;
        piece.bytes.resize(piece.bytes.size() * 2);
    }
    piece.bytes.resize(static_cast<std::size_t>(zs.total_out));
    deflateEnd(&zs);
    piece.adler = adler32(1, in.data() + from, static_cast<uInt>(to - from));
    return piece;
}

std::array<std::uint8_t, 2> stream_head(int level) {
    const std::uint16_t h = header(level);
    return {static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h)};
}

std::array<std::uint8_t, 4> stream_tail(std::size_t bytes, std::span<const Piece> pieces) {
    uLong adler = 1;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t from = std::min(bytes, k * kPiece), to = std::min(bytes, from + kPiece);
        // Combining needs the uncompressed length of the piece being added, recomputed here with
        // the same bounds as in compress_piece.
        adler = k == 0 ? pieces[k].adler : adler32_combine(adler, pieces[k].adler, static_cast<z_off_t>(to - from));
    }
    std::array<std::uint8_t, 4> tail{};
    // The checksum goes out with its highest byte first, as the zlib format requires.
    for (int i = 0; i < 4; ++i) tail[i] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    return tail;
}

std::vector<std::uint8_t> join(std::span<const std::uint8_t> in, std::vector<Piece>& pieces, int level) {
    const auto head = stream_head(level);
    const auto tail = stream_tail(in.size(), pieces);
    std::size_t total = head.size() + tail.size();
    for (const auto& p : pieces) total += p.bytes.size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), head.begin(), head.end());
    for (auto& p : pieces) {
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
        // Frees each piece once copied, to hold down peak memory; the caller's pieces end up
        // empty.
        std::vector<std::uint8_t>().swap(p.bytes);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> in, int level) {
    std::vector<Piece> pieces(piece_count(in.size()));
    std::vector<std::string> errors(pieces.size());
    // Each task writes only its own slots in pieces and errors, so no lock is needed. The failure
    // with the lowest index is the one reported.
    parallel::parallel_for_each(0, pieces.size(), [&](std::size_t k) {
        auto p = compress_piece(in, k, level);
        if (p) pieces[k] = std::move(*p);
        else errors[k] = std::move(p.error());
    });
    for (auto& e : errors)
        if (!e.empty()) return std::unexpected(std::move(e));
    return join(in, pieces, level);
}

}  // namespace mesk::zlib_pieces
