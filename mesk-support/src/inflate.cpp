/*
 * Inflates zlib, gzip or raw deflate data into one growing buffer up to a limit, into pieces
 * handed to a callback, or into a caller's buffer that must be filled exactly. All three drive
 * Stream, which owns the zlib state and remembers how far input and output have got, so a loop
 * just calls run again until it reports an end, a cut or an error. Probing for one more byte comes
 * last, because it advances zlib without moving those counters.
 */
#include "mesk/support/inflate.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "mesk/support/large_buffer.hpp"

namespace mesk::inflate {

namespace {

// zlib counts in 32-bit units: input and output are handed over in steps.
constexpr std::size_t kStep = std::size_t{1} << 30;

class Stream {
public:
    explicit Stream(Wrapper wrapper) {
        // zlib reads the format from the window bits: plain means a zlib header, 16 more means
        // gzip, and a negative value means raw deflate with no header.
        const int bits = wrapper == Wrapper::Zlib ? MAX_WBITS : wrapper == Wrapper::Gzip ? 16 + MAX_WBITS : -MAX_WBITS;
        ok_ = inflateInit2(&zs_, bits) == Z_OK;
    }
    ~Stream() {
        // The zlib state may be ended only if its setup succeeded.
        if (ok_) inflateEnd(&zs_);
    }
    // A copy would share zlib's internal state and end it twice.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    bool ok() const { return ok_; }

    enum class Step : std::uint8_t { Progress, End, Starved, Corrupt, OutOfMemory };

    // Inflates from in[done_in..] into out[done_out..out.size()).
    Step run(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t out_size) {
        // The pointers are set afresh on each call, since the output buffer may have moved when it
        // grew. The input must be the same span every time, as done_in_ is an offset into it.
        zs_.next_in = const_cast<Bytef*>(in.data() + done_in_);
        zs_.avail_in = static_cast<uInt>(std::min(kStep, in.size() - done_in_));
        zs_.next_out = out + done_out_;
        zs_.avail_out = static_cast<uInt>(std::min(kStep, out_size - done_out_));
        const uInt in_before = zs_.avail_in, out_before = zs_.avail_out;
        const int rc = ::inflate(&zs_, Z_NO_FLUSH);
        done_in_ += in_before - zs_.avail_in;
        done_out_ += out_before - zs_.avail_out;
        if (rc == Z_STREAM_END) return Step::End;
        if (rc == Z_MEM_ERROR) return Step::OutOfMemory;
        if (rc == Z_OK || rc == Z_BUF_ERROR) {
            // No progress with input left means the output is full; with no
            // input left the stream is cut short.
            if (in_before == zs_.avail_in && out_before == zs_.avail_out)
                return done_in_ == in.size() ? Step::Starved : Step::Progress;
            return Step::Progress;
        }
        return Step::Corrupt;
    }

    // Whether the stream yields at least one more byte.
    bool yields_more(std::span<const std::uint8_t> in) {
        // The output goes to a local byte and neither counter moves, so run must not be called on
        // this stream afterwards.
        std::uint8_t probe = 0;
        zs_.next_in = const_cast<Bytef*>(in.data() + done_in_);
        zs_.avail_in = static_cast<uInt>(std::min(kStep, in.size() - done_in_));
        zs_.next_out = &probe;
        zs_.avail_out = 1;
        (void)::inflate(&zs_, Z_NO_FLUSH);
        return zs_.avail_out == 0;
    }

    std::size_t done_out() const { return done_out_; }
    // The next run writes from the start of its buffer again.
    void rewind_output() { done_out_ = 0; }

private:
    z_stream zs_{};
    bool ok_ = false;
    std::size_t done_in_ = 0;
    std::size_t done_out_ = 0;
};

}  // namespace

std::uint64_t max_output(std::uint64_t input_bytes) {
    // The header and the last block's few bits aside, every input byte gives
    // at most kMaxRatio bytes.
    return input_bytes > ~std::uint64_t{0} / kMaxRatio ? ~std::uint64_t{0} : input_bytes * kMaxRatio + 1024;
}

std::expected<Inflated, std::string> inflate_at_most(std::span<const std::uint8_t> in, std::uint64_t limit,
                                                     Wrapper wrapper, std::uint64_t expected) {
    try {
        Stream zs(wrapper);
        if (!zs.ok()) return std::unexpected(std::string("out of memory"));
        // A huge limit costs nothing by itself: the buffer never grows past what this much input
        // could produce.
        const std::uint64_t cap = std::min(limit, max_output(in.size()));
        Inflated res;
        // Every byte handed out is written by the inflater: a large buffer
        // needs no clearing.
        const std::uint64_t first = expected != 0 ? std::min(expected, cap) : std::min<std::uint64_t>(cap, 64 << 10);
        res.bytes = large_buffer::make_for_overwrite(static_cast<std::size_t>(first));
        for (;;) {
            if (zs.done_out() == res.bytes.size()) {
                if (res.bytes.size() >= cap) {
                    // Full: the caller learns whether the stream goes on.
                    res.more = res.bytes.size() >= limit && zs.yields_more(in);
                    break;
                }
                // Doubling keeps the number of copies low: 64 KiB grows to 128 KiB, then 256 KiB,
                // until cap. The floor of 4096 helps after a tiny expected size, so 1000 goes to
                // 4096 and not 2000.
                const std::uint64_t grown = std::min<std::uint64_t>(std::max<std::uint64_t>(res.bytes.size() * 2, 4096), cap);
                large_buffer::resize(res.bytes, static_cast<std::size_t>(grown), 0);
            }
            const auto step = zs.run(in, res.bytes.data(), res.bytes.size());
            if (step == Stream::Step::End) {
                res.complete = true;
                break;
            }
            if (step == Stream::Step::Starved) break;
            if (step == Stream::Step::Corrupt) return std::unexpected(std::string("corrupt deflate stream"));
            if (step == Stream::Step::OutOfMemory) return std::unexpected(std::string("out of memory"));
        }
        // Cuts off the tail that was reserved but not written.
        res.bytes.resize(zs.done_out());
        return res;
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    }
}

// The sink sees spans into one reused buffer, so their bytes hold only until it returns. Pieces
// delivered before corrupt data is found are not taken back.
std::expected<Streamed, std::string> inflate_pieces(std::span<const std::uint8_t> in, std::uint64_t limit,
                                                    Wrapper wrapper,
                                                    const std::function<bool(std::span<const std::uint8_t>)>& sink) {
    Stream zs(wrapper);
    if (!zs.ok()) return std::unexpected(std::string("out of memory"));
    Streamed res;
    std::vector<std::uint8_t> piece(64 << 10);
    std::uint64_t total = 0;
    for (;;) {
        // Near the limit the piece shrinks: with 100 bytes left, zlib is offered room for 100. At
        // zero the loop ends, and a limit of zero gets there at once.
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit - total));
        if (room == 0) {
            res.more = zs.yields_more(in);
            break;
        }
        // Rewinding makes done_out() the size of this piece alone, while total keeps the sum.
        zs.rewind_output();
        const auto step = zs.run(in, piece.data(), room);
        if (step == Stream::Step::Corrupt) return std::unexpected(std::string("corrupt deflate stream"));
        if (step == Stream::Step::OutOfMemory) return std::unexpected(std::string("out of memory"));
        total += zs.done_out();
        // The sink runs before the check for the end, since the last run can bring bytes and the
        // end together.
        if (zs.done_out() > 0 && !sink(std::span<const std::uint8_t>(piece.data(), zs.done_out()))) {
            res.stopped = true;
            break;
        }
        if (step == Stream::Step::End) {
            res.complete = true;
            break;
        }
        if (step == Stream::Step::Starved) break;
    }
    return res;
}

// Too little and too much data are both errors. An empty out skips the loop and leaves the probe
// to decide.
std::expected<void, std::string> inflate_exact(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                               Wrapper wrapper) {
    Stream zs(wrapper);
    if (!zs.ok()) return std::unexpected(std::string("out of memory"));
    bool ended = false;
    while (zs.done_out() < out.size()) {
        const auto step = zs.run(in, out.data(), out.size());
        if (step == Stream::Step::Corrupt) return std::unexpected(std::string("corrupt deflate stream"));
        if (step == Stream::Step::OutOfMemory) return std::unexpected(std::string("out of memory"));
        if (step == Stream::Step::End || step == Stream::Step::Starved) {
            ended = step == Stream::Step::End;
            break;
        }
    }
    if (zs.done_out() < out.size())
        return std::unexpected(fmt::format("the data ends after {} of {} bytes", zs.done_out(), out.size()));
    // When out fills up before the end of the stream is seen, one more byte of output tells
    // whether data is left over.
    if (!ended && zs.yields_more(in))
        return std::unexpected(fmt::format("the data holds more than {} bytes", out.size()));
    return {};
}

}  // namespace mesk::inflate
