// The writer of native document files. Every buffer is compressed on the
// data-parallel pool (large ones in pieces side by side) and the streams are
// laid out one after the other: each layer's pixels, mask, heightmap and
// wetness map, then the patterns, then the preview. The header that
// addresses them comes first in the file but is known last.
//
// A document with a buffer large enough to be compressed in pieces is
// written as the pieces finish, each at its place, and holds no compressed
// copy for longer than it takes to write it. Its header is given room for the
// largest offsets and lengths the streams could reach, so the binary area's
// place is known from the start; the header text is written last and padded
// with spaces after its closing brace (whitespace around the JSON value,
// which readers skip). A smaller document is written once all of it is
// compressed, with a header of exactly its text, as it always was.

#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>

#include "container.hpp"
#include "mesk/native/header.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/zlib_pieces.hpp"

namespace mesk::native {

namespace p = mesk::protocol;

namespace {

constexpr int kLevel = 6;

// zlib, in one piece (a small buffer, and every pattern).
std::expected<std::vector<std::uint8_t>, std::string> deflate_buffer(std::span<const std::uint8_t> in) {
    z_stream zs{};
    if (deflateInit(&zs, kLevel) != Z_OK) return std::unexpected(std::string("failed to start compression"));
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())));
    // zlib counts in 32-bit units: feed and drain in steps that fit.
    constexpr std::size_t kStep = 1u << 30;
    std::size_t in_done = 0;
    std::size_t out_done = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t in_now = std::min(kStep, in.size() - in_done);
        zs.next_in = const_cast<Bytef*>(in.data() + in_done);
        zs.avail_in = static_cast<uInt>(in_now);
        if (out.size() - out_done < 64) out.resize(out.size() * 2 + 64);
        zs.next_out = out.data() + out_done;
        zs.avail_out = static_cast<uInt>(std::min(kStep, out.size() - out_done));
        const bool last = in_done + in_now == in.size();
        rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        in_done += in_now - zs.avail_in;
        out_done = static_cast<std::size_t>(zs.next_out - out.data());
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            return std::unexpected(fmt::format("compression failed: {}", zs.msg ? zs.msg : "zlib error"));
        }
    }
    deflateEnd(&zs);
    out.resize(out_done);
    return out;
}

MeskLayerMeta layer_meta(const p::Layer& l) {
    MeskLayerMeta m;
    m.id = l.id;
    m.name = l.name;
    m.layer_type = l.layer_type;
    m.data = l.data;
    m.width = l.width;
    m.height = l.height;
    m.visible = l.visible;
    m.opacity = l.opacity;
    m.blend_mode = l.blend_mode;
    m.locked = l.locked;
    m.parent_id = l.parent_id;
    m.styles = l.styles;
    m.clipping_mask = l.clipping_mask;
    m.collapsed = l.collapsed;
    m.effects = l.effects;
    m.fill_opacity = l.fill_opacity;
    m.mask_bounds = l.mask_bounds;
    m.mask_default_color = l.mask_default_color;
    m.adjustment = l.adjustment;
    m.adjustment_raw = l.adjustment_raw;
    m.curve_points = l.curve_points;
    m.is_section_divider = l.is_section_divider;
    m.impasto_depth = l.impasto_depth;
    m.impasto_angle = l.impasto_angle;
    m.impasto_altitude = l.impasto_altitude;
    m.wetness_updated_unix_ms = l.wetness_updated_unix_ms;
    m.drying_half_life_secs = l.drying_half_life_secs;
    return m;
}

// Patterns whose pixels hold their size; the others cannot be drawn.
bool storable(const p::Pattern& pattern) {
    return p::find_pattern(std::span(&pattern, 1), pattern.id) == &pattern;
}

// One buffer's zlib stream: compressed whole, or in pieces behind one zlib
// header and before the Adler-32 of the whole buffer.
struct Stream {
    std::span<const std::uint8_t> src;
    bool whole = true;
    std::vector<std::uint8_t> bytes;          // whole
    std::vector<zlib_pieces::Piece> pieces;   // in pieces
    std::array<std::uint8_t, 2> head{};
    std::array<std::uint8_t, 4> tail{};
    std::uint64_t offset = 0, len = 0;  // in the binary area, once placed
};

// The parts of the binary area in file order.
struct Part {
    enum class Kind : std::uint8_t { Whole, Head, Piece, Tail, Preview };
    Kind kind;
    std::size_t stream = 0;
    std::size_t piece = 0;
    bool ready = false;  // its bytes are made (or are made when it is placed)
};

// Writes bytes at a position of the file; called from several threads at once.
using Put = std::function<std::expected<void, std::string>(std::uint64_t at, std::span<const std::uint8_t> bytes)>;

constexpr std::size_t kNone = ~std::size_t{0};

class DocumentWriter {
public:
    DocumentWriter(const NativeDocument& doc, const std::optional<NativePreview>& preview)
        : doc_(doc), preview_(preview) {}

    std::expected<void, std::string> write(const Put& put);

private:
    struct LayerStreams {
        std::size_t pixels = kNone, mask = kNone, heightmap = kNone, wetness = kNone;
    };
    // A part placed in the area, to be written.
    struct Placed {
        std::uint64_t at;
        std::size_t part;
    };

    void plan();
    std::size_t add_stream(std::span<const std::uint8_t> src, bool may_split);
    void compress(std::size_t job);
    void made(std::size_t part);
    void place_ready(std::vector<Placed>& placed);
    std::span<const std::uint8_t> bytes_of(const Part& part) const;
    void release(const Part& part);
    void write_placed(const std::vector<Placed>& placed);
    void fail(std::string error);
    // The header text with the streams' places, or with every offset and
    // length at `bound` (the longest text any layout of these streams gives).
    std::string header_text(std::optional<std::uint64_t> bound) const;
    std::uint64_t area_bound() const;

    const NativeDocument& doc_;
    const std::optional<NativePreview>& preview_;
    const Put* put_ = nullptr;
    std::vector<Stream> streams_;
    std::vector<LayerStreams> layers_;
    std::vector<std::pair<const p::Pattern*, std::size_t>> patterns_;  // stored patterns and their streams
    std::vector<Part> parts_;
    std::vector<std::size_t> jobs_;  // the parts to compress, in file order
    std::atomic<std::size_t> next_job_{0};

    std::mutex mutex_;  // guards what follows
    std::size_t next_part_ = 0;  // the first part not yet placed
    std::uint64_t area_ = 0;     // bytes placed so far
    std::uint64_t preview_offset_ = 0;
    std::optional<std::uint64_t> base_;  // the area's file position, when known before the end
    std::vector<Placed> held_;           // placed but not yet written (when it is not)
    std::atomic<bool> failed_{false};
    std::string error_;
};

std::size_t DocumentWriter::add_stream(std::span<const std::uint8_t> src, bool may_split) {
    const std::size_t s = streams_.size();
    Stream& stream = streams_.emplace_back();
    stream.src = src;
    const std::size_t n = may_split ? zlib_pieces::piece_count(src.size()) : 1;
    stream.whole = n == 1;
    if (stream.whole) {
        jobs_.push_back(parts_.size());
        parts_.push_back({Part::Kind::Whole, s, 0, false});
        return s;
    }
    stream.pieces.resize(n);
    stream.head = zlib_pieces::stream_head(kLevel);
    parts_.push_back({Part::Kind::Head, s, 0, true});
    for (std::size_t k = 0; k < n; ++k) {
        jobs_.push_back(parts_.size());
        parts_.push_back({Part::Kind::Piece, s, k, false});
    }
    // The tail is made as it is placed, after every piece before it.
    parts_.push_back({Part::Kind::Tail, s, 0, true});
    return s;
}

void DocumentWriter::plan() {
    for (const p::Layer& l : doc_.layers) {
        LayerStreams ls;
        ls.pixels = add_stream(l.pixels, true);
        if (l.mask) ls.mask = add_stream(*l.mask, true);
        if (l.heightmap) ls.heightmap = add_stream(*l.heightmap, true);
        if (l.wetness_map) ls.wetness = add_stream(*l.wetness_map, true);
        layers_.push_back(ls);
    }
    for (const p::Pattern& pattern : doc_.patterns)
        if (storable(pattern)) patterns_.emplace_back(&pattern, add_stream(pattern.pixels, false));
    if (preview_) parts_.push_back({Part::Kind::Preview, 0, 0, true});
}

std::uint64_t DocumentWriter::area_bound() const {
    // Far above what deflate can make of any input (it stores what it cannot
    // shrink, at a few bytes a block).
    std::uint64_t bound = preview_ ? preview_->bytes.size() : 0;
    for (const Stream& s : streams_)
        bound += s.src.size() + s.src.size() / 8 + 1024 * std::max<std::size_t>(s.pieces.size(), 1) + 64;
    return bound;
}

std::string DocumentWriter::header_text(std::optional<std::uint64_t> bound) const {
    const auto offset_of = [&](std::size_t s) { return bound ? *bound : streams_[s].offset; };
    const auto len_of = [&](std::size_t s) { return bound ? *bound : streams_[s].len; };
    MeskDocumentMeta meta;
    meta.name = doc_.name;
    meta.canvas_width = doc_.canvas_width;
    meta.canvas_height = doc_.canvas_height;
    meta.resolution_ppi = doc_.resolution_ppi;
    meta.active_layer_id = doc_.active_layer_id;
    meta.color_mode = doc_.color_mode;
    meta.bits_per_channel = doc_.bits_per_channel;
    meta.palette = doc_.palette;
    meta.layers.reserve(doc_.layers.size());
    const auto place = [&](std::size_t s, std::optional<std::uint64_t>& off, std::optional<std::uint64_t>& len) {
        if (s == kNone) return;
        off = offset_of(s);
        len = len_of(s);
    };
    for (std::size_t i = 0; i < doc_.layers.size(); ++i) {
        auto m = layer_meta(doc_.layers[i]);
        const LayerStreams& ls = layers_[i];
        m.pixel_offset = offset_of(ls.pixels);
        m.pixel_len = len_of(ls.pixels);
        place(ls.mask, m.mask_offset, m.mask_len);
        place(ls.heightmap, m.heightmap_offset, m.heightmap_len);
        place(ls.wetness, m.wetness_map_offset, m.wetness_map_len);
        meta.layers.push_back(std::move(m));
    }
    for (const auto& [pattern, s] : patterns_)
        meta.patterns.push_back({pattern->id, pattern->name, pattern->width, pattern->height, offset_of(s), len_of(s)});
    if (preview_)
        meta.preview = MeskPreviewMeta{preview_->width, preview_->height, bound ? *bound : preview_offset_,
                                       preview_->bytes.size()};
    meta.pixel_compression = "zlib";
    return write_document_meta_json(meta);
}

void DocumentWriter::fail(std::string error) {
    const std::lock_guard lock(mutex_);
    if (!failed_.exchange(true)) error_ = std::move(error);
}

void DocumentWriter::compress(std::size_t job) {
    const Part& part = parts_[jobs_[job]];
    Stream& s = streams_[part.stream];
    try {
        if (s.whole) {
            auto z = deflate_buffer(s.src);
            if (!z) return fail(std::move(z.error()));
            s.bytes = std::move(*z);
        } else {
            auto piece = zlib_pieces::compress_piece(s.src, part.piece, kLevel);
            if (!piece) return fail(std::move(piece.error()));
            s.pieces[part.piece] = std::move(*piece);
        }
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory to save the document");
    }
    made(jobs_[job]);
}

std::span<const std::uint8_t> DocumentWriter::bytes_of(const Part& part) const {
    switch (part.kind) {
        case Part::Kind::Whole: return streams_[part.stream].bytes;
        case Part::Kind::Head: return streams_[part.stream].head;
        case Part::Kind::Piece: return streams_[part.stream].pieces[part.piece].bytes;
        case Part::Kind::Tail: return streams_[part.stream].tail;
        case Part::Kind::Preview: return preview_->bytes;
    }
    return {};
}

void DocumentWriter::release(const Part& part) {
    // Only a layer's own streams are given back; a preview part names no stream
    // (a document without layers has none to index).
    if (part.kind != Part::Kind::Whole && part.kind != Part::Kind::Piece) return;
    Stream& s = streams_[part.stream];
    if (part.kind == Part::Kind::Whole) std::vector<std::uint8_t>().swap(s.bytes);
    if (part.kind == Part::Kind::Piece) std::vector<std::uint8_t>().swap(s.pieces[part.piece].bytes);
}

// Gives every part from the first unplaced one on that is ready its place in
// the area. Called with the mutex held.
void DocumentWriter::place_ready(std::vector<Placed>& placed) {
    for (; next_part_ < parts_.size() && parts_[next_part_].ready; ++next_part_) {
        const Part& part = parts_[next_part_];
        if (part.kind == Part::Kind::Preview) {
            preview_offset_ = area_;
        } else {
            Stream& s = streams_[part.stream];
            if (part.kind == Part::Kind::Whole || part.kind == Part::Kind::Head) s.offset = area_;
            if (part.kind == Part::Kind::Tail) s.tail = zlib_pieces::stream_tail(s.src.size(), s.pieces);
        }
        placed.push_back({area_, next_part_});
        area_ += bytes_of(part).size();
        if (part.kind == Part::Kind::Whole || part.kind == Part::Kind::Tail)
            streams_[part.stream].len = area_ - streams_[part.stream].offset;
    }
}

// Writes placed parts at their places and lets their compressed bytes go.
void DocumentWriter::write_placed(const std::vector<Placed>& placed) {
    for (const Placed& w : placed) {
        if (failed_.load(std::memory_order_relaxed)) return;
        const Part& part = parts_[w.part];
        if (auto r = (*put_)(*base_ + w.at, bytes_of(part)); !r) return fail(std::move(r.error()));
        release(part);
    }
}

void DocumentWriter::made(std::size_t part) {
    std::vector<Placed> placed;
    {
        const std::lock_guard lock(mutex_);
        parts_[part].ready = true;
        place_ready(placed);
        if (!base_) {
            held_.insert(held_.end(), placed.begin(), placed.end());
            return;
        }
    }
    write_placed(placed);
}

std::expected<void, std::string> DocumentWriter::write(const Put& put) {
    put_ = &put;
    plan();
    const bool in_pieces = std::any_of(streams_.begin(), streams_.end(), [](const Stream& s) { return !s.whole; });
    std::size_t header_len = 0;
    if (in_pieces) {
        header_len = header_text(area_bound()).size();
        base_ = 12 + header_len;
    }
    {
        // Parts with nothing to wait for at the front (a stream's head, or
        // the preview of a document without layers).
        std::vector<Placed> placed;
        {
            const std::lock_guard lock(mutex_);
            place_ready(placed);
            if (!base_) held_ = std::move(placed);
        }
        if (base_) write_placed(placed);
    }
    // Workers take the jobs in file order, so the parts become ready nearly
    // in the order they are placed and written.
    const std::size_t lanes = std::min(jobs_.size(), std::max<std::size_t>(parallel::thread_count(), 1));
    // A watched save shows the buffers compressed so far and stops on request.
    const progress::Handle watch = progress::here();
    std::atomic<std::size_t> compressed{0};
    parallel::parallel_for_each(0, lanes, [&](std::size_t) {
        for (std::size_t job; !failed_.load(std::memory_order_relaxed) && !watch.stop_requested() &&
                              (job = next_job_++) < jobs_.size();) {
            compress(job);
            watch.report(compressed.fetch_add(1, std::memory_order_relaxed) + 1, jobs_.size());
        }
    });
    if (failed_) return std::unexpected(error_);
    if (watch.stop_requested()) return std::unexpected(std::string(progress::kStoppedText));

    std::string header = header_text(std::nullopt);
    if (base_) {
        if (header.size() > header_len)  // cannot happen: the bound holds every offset and length
            return std::unexpected(std::string("The document header outgrew the room kept for it"));
        header.resize(header_len, ' ');
    } else {
        base_ = 12 + header.size();
        parallel::parallel_for_each(0, held_.size(), [&](std::size_t i) { write_placed({held_[i]}); });
        if (failed_) return std::unexpected(error_);
    }
    if (header.size() > 0xFFFFFFFFull)
        return std::unexpected(fmt::format("The document header is too large to save ({} bytes)", header.size()));
    std::array<std::uint8_t, 12> head{};
    std::memcpy(head.data(), kMagic, 4);
    put_u32le(head.data() + 4, kWriteVersion);
    put_u32le(head.data() + 8, static_cast<std::uint32_t>(header.size()));
    if (auto r = put(0, head); !r) return r;
    return put(12, {reinterpret_cast<const std::uint8_t*>(header.data()), header.size()});
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_native_document(const NativeDocument& document,
                                                                            const std::optional<NativePreview>& preview) {
    try {
        std::vector<std::uint8_t> out;
        std::mutex mutex;
        const Put put = [&](std::uint64_t at, std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
            const std::lock_guard lock(mutex);
            if (out.size() < at + bytes.size()) out.resize(static_cast<std::size_t>(at + bytes.size()));
            if (!bytes.empty()) std::memcpy(out.data() + at, bytes.data(), bytes.size());
            return {};
        };
        if (auto r = DocumentWriter(document, preview).write(put); !r) return std::unexpected(r.error());
        return out;
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to save the document"));
    }
}

std::expected<void, std::string> save_native_document(const NativeDocument& document,
                                                      const std::optional<NativePreview>& preview,
                                                      const std::filesystem::path& path) {
    try {
        return files::atomic_write_with(path, [&](std::FILE* f) -> std::expected<void, std::string> {
            const int fd = ::fileno(f);
            const Put put = [fd](std::uint64_t at, std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
                std::size_t done = 0;
                while (done < bytes.size()) {
                    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return std::unexpected(io_error_message(std::error_code(n < 0 ? errno : EIO, std::generic_category())));
                    done += static_cast<std::size_t>(n);
                }
                return {};
            };
            return DocumentWriter(document, preview).write(put);
        });
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to save the document"));
    }
}

}  // namespace mesk::native
