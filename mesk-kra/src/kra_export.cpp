#include "mesk/kra/kra_export.hpp"

#include "mesk/fx/effects_descriptor.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/kra/composite_op.hpp"
#include "mesk/kra/shape_svg.hpp"
#include "mesk/kra/sidecar.hpp"
#include "mesk/kra/tiles.hpp"
#include "mesk/kra/xml_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/support/text.hpp"
#include "mesk/support/zlib_pieces.hpp"

#include <zip.h>
#include <zlib.h>

#include "zip_file_sink.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

namespace mesk::kra::kra_export {

namespace {

using protocol::Layer;
using protocol::LayerType;

constexpr std::string_view kDocDtd = "http://www.calligra.org/DTD/krita-2.0.dtd";
constexpr std::string_view kDocNs = "http://www.calligra.org/DTD/krita";
constexpr std::string_view kInfoDtd = "http://www.calligra.org/DTD/document-info-1.1.dtd";
constexpr std::string_view kInfoNs = "http://www.calligra.org/DTD/document-info";

std::string uuid() {
    auto& r = rng::thread_rng();
    const std::uint64_t r1 = r.next_u64();
    const std::uint64_t r2 = r.next_u64();
    return fmt::format("{{{:08x}-{:04x}-{:04x}-{:04x}-{:012x}}}", r1 >> 32, (r1 >> 16) & 0xFFFF, r1 & 0xFFFF,
                       r2 >> 48, r2 & 0xFFFFFFFFFFFFULL);
}

// Vector and text layers with shape or text content become shape layers; one
// without (its pixels only) is written as a paint layer, so nothing is lost.
bool is_shape(const Layer& l) {
    return (l.layer_type == LayerType::Vector || l.layer_type == LayerType::Text) && !l.data.is_raster();
}

std::string_view node_type(const Layer& l, bool adjustment) {
    if (adjustment) return "adjustmentlayer";
    if (l.layer_type == LayerType::Group) return "grouplayer";
    return is_shape(l) ? "shapelayer" : "paintlayer";
}

bool has_effects(const Layer& l) { return !l.styles.empty() || !fx::exportable_effects(l).empty(); }

// Krita has no fill opacity. Without effects it only fades the layer's own
// pixels, as the layer opacity does, so Krita is shown their product.
bool folds_fill(const Layer& l) {
    return l.fill_opacity < 1.0f && l.layer_type != LayerType::Group && !l.adjustment && !has_effects(l);
}

// How clipped layers are shown to Krita, which has no clipping but inherit
// alpha: a layer limited to the alpha of everything below it in its group. We
// limit a clipped layer to its base's own alpha. The two agree where the base
// is the lowest layer of an isolated group (or of the document), only clipped
// layers lie between, and the base's alpha is all Krita sees of it: visible,
// Normal, full opacity and fill, no mask or effects. Such a base higher up, or
// in a pass-through group, is written with its clipped layers in a group of
// its own (marked with our attribute, so our reader puts them back), where it
// is the lowest layer. Elsewhere (a base with a mask, another mode, lower
// opacity or effects, hidden, or below a group that lies between) the clipped
// layer carries a second transparency mask, marked as ours, holding its base's
// alpha: Krita draws the clipping, and our reader keeps it as clipping.
void plan_clipping(std::span<const Layer* const> layers, std::span<KraLayerNotes> notes) {
    std::map<std::optional<std::uint64_t>, std::vector<std::size_t>> children;  // bottom first
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!layers[i]->is_section_divider) children[layers[i]->parent_id].push_back(i);
    for (const auto& [parent, list] : children) {
        bool isolated = true;
        if (parent) {
            const auto it = std::ranges::find_if(layers, [&](const Layer* l) { return l->id == *parent; });
            isolated = it == layers.end() || (*it)->blend_mode != blend::BlendMode::PassThrough;
        }
        bool bottom = true;               // nothing but clipped layers below so far
        std::optional<std::size_t> base;  // of the open run: clipped layers there inherit its alpha
        bool wrap = false;                // the run is written in a group of its own
        std::optional<std::size_t> ours;  // the base our compositor clips to: groups pass over
        for (const std::size_t i : list) {
            const Layer& l = *layers[i];
            const bool group = l.layer_type == LayerType::Group;
            if (l.clipping_mask && !group && !l.adjustment) {
                if (bottom) {
                    notes[i].inherit_alpha = isolated;  // over nothing: draws nothing in both
                } else if (base) {
                    notes[i].inherit_alpha = true;
                    if (wrap) {
                        notes[*base].clipped.push_back(i);
                        notes[i].wrapped = true;
                    }
                }
                if (!notes[i].inherit_alpha) {
                    notes[i].clip_mask = true;
                    notes[i].clip_mask_base = ours;
                }
                continue;
            }
            if (l.clipping_mask && l.adjustment) {
                // A filter layer cannot inherit alpha: it carries the base's
                // alpha in a transparency mask of our own, so Krita adjusts
                // only where the base shows, as we do. It ends a run written
                // in a group of its own, which would keep it from the layers
                // below the base.
                notes[i].clip_mask = true;
                notes[i].clip_mask_base = ours;
                if (wrap) base.reset();
                continue;
            }
            // Any other layer is a base; a group ends what inherit alpha can say.
            if (!l.clipping_mask && !group) ours = i;
            const bool lowest = bottom;
            bottom = false;
            base.reset();
            if (group) continue;
            const bool plain = l.visible && opacity_byte(l.opacity) == 255 && !(l.fill_opacity < 1.0f) && !l.mask &&
                               !l.adjustment && l.blend_mode == blend::BlendMode::Normal && !has_effects(l);
            if (!plain) continue;
            base = i;
            wrap = !(lowest && isolated);
        }
    }
}

void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}
void append_tag(std::vector<std::uint8_t>& b, std::string_view sig) { b.insert(b.end(), sig.begin(), sig.end()); }
void append_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    put_u32(b, b.size() - 4, v);
}
std::uint32_t s15(double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0))); }

std::vector<std::uint8_t> make_profile() {
    // ICC v2.1 RGB display profile: D50-adapted sRGB primaries and the sRGB
    // tone curve, so other programs composite the layers as they look here.
    struct Tag { std::string_view sig; std::vector<std::uint8_t> data; };
    auto xyz = [](double x, double y, double z) {
        std::vector<std::uint8_t> d;
        append_tag(d, "XYZ ");
        append_u32(d, 0);
        append_u32(d, s15(x));
        append_u32(d, s15(y));
        append_u32(d, s15(z));
        return d;
    };
    std::vector<std::uint8_t> desc;
    {
        const std::string_view text = "MESK sRGB";
        append_tag(desc, "desc");
        append_u32(desc, 0);
        append_u32(desc, static_cast<std::uint32_t>(text.size() + 1));
        desc.insert(desc.end(), text.begin(), text.end());
        desc.push_back(0);
        append_u32(desc, 0);  // unicode language
        append_u32(desc, 0);  // unicode count
        desc.push_back(0);
        desc.push_back(0);  // scriptcode code
        desc.push_back(0);  // scriptcode count
        desc.resize(desc.size() + 67, 0);
    }
    std::vector<std::uint8_t> cprt;
    append_tag(cprt, "text");
    append_u32(cprt, 0);
    for (char c : std::string_view("No copyright")) cprt.push_back(static_cast<std::uint8_t>(c));
    cprt.push_back(0);
    // The sRGB tone curve, sampled: a version 2 profile has no parametric form.
    constexpr std::uint32_t kCurvePoints = 1024;
    std::vector<std::uint8_t> curve;
    append_tag(curve, "curv");
    append_u32(curve, 0);
    append_u32(curve, kCurvePoints);
    for (std::uint32_t i = 0; i < kCurvePoints; ++i) {
        const double v = static_cast<double>(i) / (kCurvePoints - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        const auto u = static_cast<std::uint16_t>(std::lround(linear * 65535.0));
        curve.push_back(static_cast<std::uint8_t>(u >> 8));
        curve.push_back(static_cast<std::uint8_t>(u));
    }
    while (curve.size() % 4) curve.push_back(0);
    std::vector<Tag> tags = {
        {"desc", desc},
        {"cprt", cprt},
        {"wtpt", xyz(0.9642, 1.0, 0.8249)},
        {"rXYZ", xyz(0.4360747, 0.2225045, 0.0139322)},
        {"gXYZ", xyz(0.3850649, 0.7168786, 0.0971045)},
        {"bXYZ", xyz(0.1430804, 0.0606169, 0.7141733)},
        {"rTRC", curve},
    };
    std::vector<std::uint8_t> b(128, 0);
    append_u32(b, static_cast<std::uint32_t>(tags.size() + 2));
    const std::size_t table = b.size();
    b.resize(table + (tags.size() + 2) * 12, 0);
    std::size_t curve_at = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        while (b.size() % 4) b.push_back(0);
        const std::size_t at = b.size();
        if (tags[i].sig == "rTRC") curve_at = at;
        b.insert(b.end(), tags[i].data.begin(), tags[i].data.end());
        std::copy(tags[i].sig.begin(), tags[i].sig.end(), b.begin() + static_cast<std::ptrdiff_t>(table + i * 12));
        put_u32(b, table + i * 12 + 4, static_cast<std::uint32_t>(at));
        put_u32(b, table + i * 12 + 8, static_cast<std::uint32_t>(tags[i].data.size()));
    }
    // gTRC and bTRC share the red curve's data.
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t e = table + (tags.size() + k) * 12;
        const std::string_view sig = k == 0 ? "gTRC" : "bTRC";
        std::copy(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(e));
        put_u32(b, e + 4, static_cast<std::uint32_t>(curve_at));
        put_u32(b, e + 8, static_cast<std::uint32_t>(curve.size()));
    }
    while (b.size() % 4) b.push_back(0);
    put_u32(b, 0, static_cast<std::uint32_t>(b.size()));
    put_u32(b, 8, 0x02100000u);  // version 2.1
    std::copy_n("mntrRGB XYZ ", 12, b.begin() + 12);
    put_u32(b, 24, (1980u << 16) | 1u);  // date: 1980-01-01
    put_u32(b, 28, (1u << 16));
    std::copy_n("acsp", 4, b.begin() + 36);
    put_u32(b, 68, s15(0.9642));  // illuminant D50
    put_u32(b, 72, s15(1.0));
    put_u32(b, 76, s15(0.8249));
    return b;
}

// The file name of the transparency mask of the layer at list position p.
std::string mask_file_name(std::size_t p) { return fmt::format("layer{}_mask", p + 1); }
// And of the mask that holds its clip base's alpha.
std::string clip_mask_file_name(std::size_t p) { return fmt::format("layer{}_clipmask", p + 1); }

void attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// The entries of the archive, gathered first and written by libzip in order
// when it closes. A deflated entry reaches libzip as deflate data whose
// statistics (method, sizes, CRC) are given, which libzip copies into the
// archive without compressing it again. The entries are made (layer tiles
// packed, the merged image encoded) and deflated in pieces (zlib_pieces) on
// the pool's threads a few entries ahead of the one libzip writes, so the
// compression of several entries and the writing overlap. Each entry's data
// is dropped once written: memory holds a window of entries, not the archive.
class ArchiveWriter {
public:
    using Made = std::expected<std::vector<std::uint8_t>, std::string>;

    explicit ArchiveWriter(zip_t* za) : za_(za) {}
    ~ArchiveWriter() {
        if (za_) zip_discard(za_);
        // Work still in flight after a failure may read any entry, and an
        // entry's first task hands its pieces to the entry's group: all of it
        // ends before any group or entry goes.
        for (Entry& e : entries_)
            if (e.work) e.work->wait();
        for (Entry& e : entries_) e.work.reset();
    }
    void add(const std::string& name, std::vector<std::uint8_t> bytes, bool stored) {
        Entry& e = emplace(name);
        e.owned = std::move(bytes);
        e.stored = stored;
    }
    // An entry of bytes that outlive the archive (not copied).
    void add_view(const std::string& name, std::span<const std::uint8_t> bytes) { emplace(name).view = bytes; }
    // An entry whose bytes are made when it is about to be written.
    void add_made(const std::string& name, std::function<Made()> make) { emplace(name).make = std::move(make); }
    // An entry with the bytes of the one added just before it: they are made
    // and deflated once for both.
    void add_same(const std::string& name) {
        const std::size_t source = entries_.size() - 1;
        entries_[source].followers.push_back(entries_.size());
        emplace(name).same_as = source;
    }
    void add_folder(const std::string& name) { emplace(name).folder = true; }
    void add(const std::string& name, std::string_view text) {
        add(name, std::vector<std::uint8_t>(text.begin(), text.end()), false);
    }
    std::expected<void, std::string> close() {
        for (Entry& e : entries_)
            if (auto r = write_entry(e); !r) return r;
        if (zip_close(za_) != 0) {
            // Our own reason first: libzip only knows that a source failed.
            for (const Entry& e : entries_)
                if (!e.error.empty()) return std::unexpected(e.error);
            return std::unexpected(std::string(zip_strerror(za_)));
        }
        za_ = nullptr;
        return {};
    }

private:
    // Entries larger than one piece, made or deflated ahead at most this many
    // at a time (with the one being written): enough to keep every thread busy.
    static constexpr std::size_t kAhead = 3;

    struct Stats {
        std::uint64_t size = 0;  // of the data the parts inflate to
        std::uint64_t compressed = 0;
        std::uint32_t crc = 0;
    };
    using Parts = std::vector<std::vector<std::uint8_t>>;  // raw deflate data, in order

    struct Entry {
        ArchiveWriter* writer = nullptr;
        std::size_t index = 0;
        std::string name;
        std::vector<std::uint8_t> owned;
        std::span<const std::uint8_t> view;
        std::function<Made()> make;
        std::optional<std::size_t> same_as;  // the entry whose bytes these are
        std::vector<std::size_t> followers;  // the entries with these bytes
        bool stored = false;
        bool folder = false;
        // The work on the entry: the bytes made, each piece and the CRC of its
        // input, what went wrong making them or in each piece.
        std::vector<std::uint8_t> made;
        std::size_t input_size = 0;
        std::atomic<std::size_t> pieces_left{0};  // the last one to finish drops the bytes made
        std::vector<zlib_pieces::Piece> pieces;
        std::vector<unsigned long> crcs;
        std::vector<std::string> piece_errors;
        std::string make_error;
        // Its result: the statistics stay, the parts go once written (and are
        // made again if libzip asks for them again).
        std::optional<Stats> stats;
        std::shared_ptr<const Parts> parts;
        std::size_t part = 0, at = 0;  // libzip's read position
        zip_error_t zip_error{};
        std::string error;  // our reason, given before libzip's
        std::unique_ptr<parallel::TaskGroup> work;  // last: ends before the rest is destroyed

        std::span<const std::uint8_t> bytes() const { return view.empty() ? std::span<const std::uint8_t>(owned) : view; }
        bool heavy() const { return make || bytes().size() > zlib_pieces::kPiece; }
    };

    Entry& emplace(const std::string& name) {
        Entry& e = entries_.emplace_back();
        e.writer = this;
        e.index = entries_.size() - 1;
        e.name = name;
        return e;
    }

    const Entry& source(const Entry& e) const { return e.same_as ? entries_[*e.same_as] : e; }

    // Makes the entry's bytes on the pool, then deflates them there in pieces.
    void start(Entry& e) {
        e.work = std::make_unique<parallel::TaskGroup>();
        parallel::TaskGroup* const group = e.work.get();
        group->run([this, &e, group] {
            try {
                const Entry& from = source(e);
                if (from.make) {
                    auto made = from.make();
                    if (!made) {
                        e.make_error = std::move(made.error());
                        return;
                    }
                    e.made = std::move(*made);
                }
                const auto in = from.make ? std::span<const std::uint8_t>(e.made) : from.bytes();
                const std::size_t n = zlib_pieces::piece_count(in.size());
                e.input_size = in.size();
                e.pieces.resize(n);
                e.crcs.resize(n);
                e.piece_errors.resize(n);
                e.pieces_left = n;
                for (std::size_t k = 0; k < n; ++k)
                    group->run([&e, in, k] {
                        deflate_piece(e, in, k);
                        if (e.pieces_left.fetch_sub(1) == 1) std::vector<std::uint8_t>().swap(e.made);
                    });
            } catch (const std::bad_alloc&) {
                e.make_error = "not enough memory";
            } catch (const std::exception& x) {
                e.make_error = x.what();
            }
        });
    }

    static void deflate_piece(Entry& e, std::span<const std::uint8_t> in, std::size_t k) {
        const std::size_t from = std::min(in.size(), k * zlib_pieces::kPiece);
        const std::size_t to = std::min(in.size(), from + zlib_pieces::kPiece);
        try {
            auto piece = zlib_pieces::compress_piece(in, k, 6);
            if (!piece) e.piece_errors[k] = std::move(piece.error());
            else e.pieces[k] = std::move(*piece);
        } catch (const std::bad_alloc&) {
            e.piece_errors[k] = "not enough memory";
        }
        e.crcs[k] = crc32_z(0, in.data() + from, to - from);
    }

    // Starts the entries from the first not yet started up to kAhead large
    // ones from `at` (the one libzip asks for) on.
    void start_ahead(std::size_t at) {
        std::size_t heavy = 0;
        for (std::size_t k = at; k < next_; ++k) heavy += entries_[k].heavy() && (entries_[k].work || entries_[k].parts);
        for (; next_ < entries_.size(); ++next_) {
            Entry& n = entries_[next_];
            if (n.stored || n.folder || n.same_as) continue;
            if (n.heavy()) {
                if (heavy >= kAhead && next_ > at) break;
                ++heavy;
            }
            if (!n.work && !n.parts) start(n);
        }
    }

    // The entry's statistics and parts, once its work has ended; false on failure.
    // A watched save reports entry by entry, the layers in order, and one
    // stopped on request writes no further entry.
    bool ready(Entry& e) {
        try {
            if (e.parts) return true;
            if (progress::stop_requested()) {
                e.error = std::string(progress::kStoppedText);
                return false;
            }
            start_ahead(e.index);
            if (e.parts) return true;  // given by the entry of the same bytes
            if (!e.work) start(e);
            e.work->wait();
            e.work.reset();
            const bool ok = finish(e);
            progress::report(e.index + 1, entries_.size());
            return ok;
        } catch (const std::bad_alloc&) {
            e.error = "not enough memory";
        } catch (const std::exception& x) {
            e.error = x.what();
        }
        return false;
    }

    bool finish(Entry& e) {
        std::string why = std::move(e.make_error);
        for (auto& err : e.piece_errors)
            if (why.empty() && !err.empty()) why = std::move(err);
        const auto in_size = [&](std::size_t k) {
            const std::size_t from = std::min(e.input_size, k * zlib_pieces::kPiece);
            return std::min(e.input_size, from + zlib_pieces::kPiece) - from;
        };
        if (why.empty()) {
            Stats s;
            auto parts = std::make_shared<Parts>();
            parts->reserve(e.pieces.size());
            for (std::size_t k = 0; k < e.pieces.size(); ++k) {
                const std::size_t n = in_size(k);
                s.size += n;
                s.crc = static_cast<std::uint32_t>(k == 0 ? e.crcs[k] : crc32_combine(s.crc, e.crcs[k], static_cast<z_off_t>(n)));
                s.compressed += e.pieces[k].bytes.size();
                parts->push_back(std::move(e.pieces[k].bytes));
            }
            e.stats = s;
            e.parts = std::move(parts);
            for (const std::size_t f : e.followers) {
                entries_[f].stats = e.stats;
                entries_[f].parts = e.parts;
            }
        }
        std::vector<std::uint8_t>().swap(e.made);
        std::vector<zlib_pieces::Piece>().swap(e.pieces);
        e.crcs.clear();
        e.piece_errors.clear();
        if (why.empty()) return true;
        e.error = std::move(why);
        return false;
    }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto& e = *static_cast<Entry*>(self);
        const auto fail = [&] {
            zip_error_set(&e.zip_error, ZIP_ER_INTERNAL, 0);
            return zip_int64_t{-1};
        };
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                if (!e.writer->ready(e)) return fail();
                e.part = 0;
                e.at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                if (!e.parts) return fail();
                auto* out = static_cast<std::uint8_t*>(data);
                zip_uint64_t done = 0;
                while (done < len && e.part < e.parts->size()) {
                    const auto& piece = (*e.parts)[e.part];
                    const std::size_t n = std::min<std::size_t>(piece.size() - e.at, len - done);
                    std::memcpy(out + done, piece.data() + e.at, n);
                    done += n;
                    e.at += n;
                    if (e.at == piece.size()) {
                        ++e.part;
                        e.at = 0;
                    }
                }
                return static_cast<zip_int64_t>(done);
            }
            case ZIP_SOURCE_CLOSE:
                // Read to its end, the entry is in the archive: its data goes.
                if (e.parts && e.part == e.parts->size()) e.parts.reset();
                return 0;
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (!e.stats && !e.writer->ready(e)) return fail();
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                            ZIP_STAT_ENCRYPTION_METHOD;
                st->size = e.stats->size;
                st->comp_size = e.stats->compressed;
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = e.stats->crc;
                st->encryption_method = ZIP_EM_NONE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&e.zip_error, data, len);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&e.zip_error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    std::expected<void, std::string> write_entry(Entry& e) {
        zip_int64_t idx = -1;
        if (e.folder) {
            idx = zip_dir_add(za_, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            if (idx < 0) return std::unexpected(std::string(zip_strerror(za_)));
            return finish_entry(idx, true);
        }
        zip_source_t* src = nullptr;
        if (e.stored) {
            const auto d = e.bytes();
            src = zip_source_buffer(za_, d.empty() ? nullptr : d.data(), d.size(), 0);
        } else {
            zip_error_t error;
            zip_error_init(&error);
            src = zip_source_function_create(&ArchiveWriter::callback, &e, &error);
            zip_error_fini(&error);
        }
        if (!src) return std::unexpected(std::string(zip_strerror(za_)));
        idx = zip_file_add(za_, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return std::unexpected(std::string(zip_strerror(za_)));
        }
        return finish_entry(idx, e.stored);
    }

    std::expected<void, std::string> finish_entry(zip_int64_t idx, bool stored) {
        const auto i = static_cast<zip_uint64_t>(idx);
        if (zip_set_file_compression(za_, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_dostime(za_, i, 0, (0 << 9) | (1 << 5) | 1, 0) != 0)
            return std::unexpected(std::string(zip_strerror(za_)));
        return {};
    }
    zip_t* za_;
    std::deque<Entry> entries_;  // stable addresses: libzip reads them at close
    std::size_t next_ = 0;       // the first entry not yet looked at for starting
};

std::expected<void, std::string> write_archive(
    std::FILE* file, std::span<const Layer> layers, std::span<const Layer* const> records,
    std::span<const std::optional<KraFilterConfig>> configs, const std::string& doc, const std::string& maindoc,
    std::span<const KraLayerNotes> notes, const std::string& info, std::span<const std::uint8_t> composite,
    const std::vector<std::uint8_t>& style_library, std::uint32_t width, std::uint32_t height, float ppi,
    std::span<const protocol::TextMetrics> text_metrics) {
    zip_error_t error;
    zip_error_init(&error);
    const auto failed = [&]() -> std::expected<void, std::string> {
        std::string s = zip_error_strerror(&error);
        zip_error_fini(&error);
        return std::unexpected(std::move(s));
    };
    zip_source_t* sink = zip_file_sink(file, &error);
    if (!sink) return failed();
    zip_t* za = zip_open_from_source(sink, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) {
        zip_source_free(sink);
        return failed();
    }
    zip_error_fini(&error);
    ArchiveWriter w(za);
    SidecarManifest manifest;
    const std::string_view mime = "application/x-krita";
    w.add("mimetype", std::vector<std::uint8_t>(mime.begin(), mime.end()), true);
    w.add("maindoc.xml", maindoc);
    w.add("documentinfo.xml", info);
    // The merged image is encoded while the entries after it are made.
    w.add_made("mergedimage.png", [composite, width, height]() -> ArchiveWriter::Made {
        auto png = io::encode_picture(composite.data(), width, height, io::ImageFormat::Png);
        if (!png) return std::unexpected(io::image_error_message(png.error()));
        return std::move(*png);
    });
    w.add_same("preview.png");
    if (!style_library.empty()) w.add(doc + "/annotations/layerstyles.asl", style_library, false);
    for (std::size_t p = 0; p < records.size(); ++p) {
        const Layer& l = *records[p];
        if (l.is_section_divider) continue;
        const std::string base = fmt::format("{}/layers/layer{}", doc, p + 1);
        if (notes[p].clip_mask) {
            // The base's own pixels as the compositor reads them, never a copy
            // changed for writing.
            const std::string selection = fmt::format("{}/layers/{}.pixelselection", doc, clip_mask_file_name(p));
            const Layer* clip_base = notes[p].clip_mask_base ? &layers[*notes[p].clip_mask_base] : nullptr;
            if (clip_base) {
                w.add_made(selection, [clip_base, width, height]() -> ArchiveWriter::Made {
                    return write_alpha_mask_tiles(*clip_base, width, height);
                });
            } else {
                w.add(selection, write_whole_selection_tiles(), false);  // no tiles: nothing selected
            }
            w.add(selection + ".defaultpixel", std::vector<std::uint8_t>{0}, false);
        }
        if (configs[p]) {
            w.add(base + ".filterconfig", configs[p]->xml);
            if (l.mask) {
                w.add_made(base + ".pixelselection", [&l]() -> ArchiveWriter::Made { return write_mask_tiles(l, *l.mask); });
                w.add(base + ".pixelselection.defaultpixel", std::vector<std::uint8_t>{l.mask_default_color}, false);
            } else {
                // Krita applies a filter layer only where its selection is:
                // without a mask, the whole canvas (no tiles, all selected).
                w.add(base + ".pixelselection", write_whole_selection_tiles(), false);
                w.add(base + ".pixelselection.defaultpixel", std::vector<std::uint8_t>{255}, false);
            }
            continue;
        }
        if (l.mask && !configs[p]) {
            // Transparency masks live in their own selection entries, for groups too.
            const std::string selection = fmt::format("{}/layers/{}.pixelselection", doc, mask_file_name(p));
            w.add_made(selection, [&l]() -> ArchiveWriter::Made { return write_mask_tiles(l, *l.mask); });
            w.add(selection + ".defaultpixel", std::vector<std::uint8_t>{l.mask_default_color}, false);
        }
        if (l.layer_type == LayerType::Group) continue;
        if (is_shape(l)) {
            const protocol::TextMetrics metrics = p < text_metrics.size() ? text_metrics[p] : protocol::TextMetrics{};
            const std::string svg = l.data.text() ? text_layer_svg(*l.data.text(), width, height, ppi, metrics)
                                                  : shapes_to_svg(*l.data.shapes(), width, height, ppi);
            w.add_folder(base + ".shapelayer/");
            w.add(base + ".shapelayer/content.svg", svg);
            continue;
        }
        w.add_made(base, [&l]() -> ArchiveWriter::Made { return write_paint_layer_tiles(l); });
        w.add_view(base + ".icc", builtin_profile());
        w.add(base + ".defaultpixel", std::vector<std::uint8_t>(4, 0), false);
        if (!l.heightmap && !l.wetness_map) continue;
        // The tiles hold the lit pixels; the sidecars keep what the editor paints on.
        const std::string side = fmt::format("{}/layers/mesk_layer_{}", doc, l.id);
        w.add_view(side + ".meskraw", layers[p].pixels);
        if (l.heightmap) w.add_view(side + ".meskheightmap", *l.heightmap);
        w.add(side + ".meskimpasto", kra_export::impasto_text(l));
        if (l.wetness_map) w.add_view(side + ".meskwetness", *l.wetness_map);
        w.add(side + ".meskphysics", kra_export::physics_text(l));
        manifest.entries.push_back({fmt::format("layer{}", p + 1), l.id, l.heightmap.has_value(),
                                    l.wetness_map.has_value()});
    }
    if (!manifest.entries.empty()) {
        auto json = write_sidecar_manifest(manifest);
        if (!json) return std::unexpected(json.error());
        w.add(std::string(kSidecarManifestName), *json);
    }
    return w.close();
}

}  // namespace

const std::vector<std::uint8_t>& builtin_profile() {
    static const std::vector<std::uint8_t> profile = make_profile();
    return profile;
}

std::uint8_t opacity_byte(float opacity) {
    if (std::isnan(opacity)) return 0;
    const float c = std::clamp(opacity, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L));
}

std::string document_name(const std::filesystem::path& path) {
    std::string stem = text::from_utf8_lossy(path.filename().empty() ? std::string() : path.stem().string());
    std::string out;
    for (char c : stem) {
        const auto u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
    if (out.empty()) out = "image";
    return out;
}

namespace {

std::expected<void, std::string> write_one_layer(std::string& xml, std::span<const Layer* const> layers,
                                                 std::span<const std::optional<KraFilterConfig>> configs,
                                                 std::span<const KraLayerNotes> notes, std::size_t index,
                                                 std::size_t depth, std::set<std::uint64_t>& visiting_ids,
                                                 std::set<std::uint64_t>& written_ids);

}  // namespace

std::expected<void, std::string> write_layer_xml(std::string& xml, std::span<const Layer* const> layers,
                                                 std::span<const std::optional<KraFilterConfig>> configs,
                                                 std::span<const KraLayerNotes> notes, std::size_t index,
                                                 std::size_t depth,
                                                 std::set<std::uint64_t>& visiting_ids,
                                                 std::set<std::uint64_t>& written_ids) {
    const KraLayerNotes& note = notes[index];
    if (note.wrapped) return {};
    if (note.clipped.empty())
        return write_one_layer(xml, layers, configs, notes, index, depth, visiting_ids, written_ids);
    // The base and its clipped layers in a plain group, where the base is the
    // lowest layer and Krita's inherit alpha is our clipping.
    const std::string pad(4 * depth + 6, ' ');
    xml += pad + "<layer";
    attr(xml, "name", xml_escape(layers[index]->name));
    attr(xml, "filename", fmt::format("layer{}_clip", index + 1));
    attr(xml, "nodetype", "grouplayer");
    attr(xml, "visible", "1");
    attr(xml, "opacity", "255");
    attr(xml, "uuid", uuid());
    attr(xml, "compositeop", "normal");
    attr(xml, "colorspacename", "RGBA");
    attr(xml, "channeldepth", "U8");
    attr(xml, "profile", kProfileName);
    attr(xml, "x", "0");
    attr(xml, "y", "0");
    attr(xml, "locked", "0");
    attr(xml, "collapsed", "1");
    attr(xml, kClipGroupAttribute, "1");
    xml += ">\n" + pad + "    <layers>\n";
    for (auto it = note.clipped.rbegin(); it != note.clipped.rend(); ++it)
        if (auto r = write_one_layer(xml, layers, configs, notes, *it, depth + 1, visiting_ids, written_ids); !r)
            return r;
    if (auto r = write_one_layer(xml, layers, configs, notes, index, depth + 1, visiting_ids, written_ids); !r)
        return r;
    xml += pad + "    </layers>\n" + pad + "</layer>\n";
    return {};
}

namespace {

std::expected<void, std::string> write_one_layer(std::string& xml, std::span<const Layer* const> layers,
                                                 std::span<const std::optional<KraFilterConfig>> configs,
                                                 std::span<const KraLayerNotes> notes, std::size_t index,
                                                 std::size_t depth, std::set<std::uint64_t>& visiting_ids,
                                                 std::set<std::uint64_t>& written_ids) {
    const Layer& l = *layers[index];
    if (written_ids.contains(l.id)) return {};
    if (!visiting_ids.insert(l.id).second)
        return std::unexpected(fmt::format("Cannot export cyclic KRA hierarchy at layer '{}'", l.name));
    const auto& cfg = configs[index];
    const std::string file = fmt::format("layer{}", index + 1);
    const std::string pad(4 * depth + 6, ' ');
    xml += pad;
    xml += "<layer";
    attr(xml, "name", xml_escape(l.name));
    attr(xml, "filename", file);
    attr(xml, "nodetype", node_type(l, cfg.has_value()));
    attr(xml, "visible", l.visible ? "1" : "0");
    const bool fold = folds_fill(l);
    attr(xml, "opacity", std::to_string(opacity_byte(fold ? l.opacity * l.fill_opacity : l.opacity)));
    attr(xml, "uuid", uuid());
    attr(xml, "compositeop", l.blend_mode == blend::BlendMode::PassThrough ? std::string_view("normal")
                                                                             : composite_op_name(l.blend_mode));
    attr(xml, "colorspacename", "RGBA");
    attr(xml, "channeldepth", "U8");
    attr(xml, "profile", kProfileName);
    attr(xml, "x", "0");
    attr(xml, "y", "0");
    attr(xml, "locked", l.locked ? "1" : "0");
    attr(xml, "collapsed", l.collapsed ? "1" : "0");
    if (cfg) {
        attr(xml, "filtername", cfg->filter_name);
        attr(xml, "filterversion", std::to_string(cfg->filter_version));
    }
    if (l.layer_type == LayerType::Group && l.blend_mode == blend::BlendMode::PassThrough) attr(xml, "passthrough", "1");
    if (!notes[index].style_id.empty()) attr(xml, "layerstyle", "{" + notes[index].style_id + "}");
    if (notes[index].inherit_alpha) attr(xml, "channelflags", "1110");  // B, G, R on; alpha inherited
    // What Krita cannot hold travels in attributes of our own, which it ignores.
    if (l.clipping_mask) attr(xml, "mesk-clipping", "1");
    if (l.fill_opacity < 1.0f) attr(xml, "mesk-fillopacity", fmt::format("{}", std::max(l.fill_opacity, 0.0f)));
    if (fold) attr(xml, "mesk-opacity", fmt::format("{}", std::clamp(l.opacity, 0.0f, 1.0f)));
    xml += ">\n";
    std::vector<std::size_t> children;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!layers[i]->is_section_divider && layers[i]->parent_id && *layers[i]->parent_id == l.id) children.push_back(i);
    const bool mask = !cfg && l.mask.has_value();
    const bool group = l.layer_type == LayerType::Group;
    // A transparency mask is a "mask" element, as the KRA format keeps them: in
    // a paint layer's "masks" block, or first in a group's "layers" block.
    const auto write_mask = [&](std::size_t indent, bool clip) {
        xml += std::string(indent, ' ') + "<mask";
        attr(xml, "name", clip ? "Clipping" : "Transparency Mask");
        attr(xml, "filename", clip ? clip_mask_file_name(index) : mask_file_name(index));
        attr(xml, "nodetype", "transparencymask");
        attr(xml, "visible", "1");
        attr(xml, "locked", "0");
        attr(xml, "uuid", uuid());
        attr(xml, "x", "0");
        attr(xml, "y", "0");
        if (clip) attr(xml, kClipMaskAttribute, "1");
        xml += " />\n";
    };
    const std::string inner(4 * depth + 10, ' ');
    if (!children.empty() || (mask && group)) {
        xml += inner + "<layers>\n";
        if (mask && group) write_mask(4 * depth + 14, false);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto r = write_layer_xml(xml, layers, configs, notes, *it, depth + 1, visiting_ids, written_ids); !r)
                return r;
        xml += inner + "</layers>\n";
    }
    if ((mask || notes[index].clip_mask) && !group) {
        xml += inner + "<masks>\n";
        if (mask) write_mask(4 * depth + 14, false);
        if (notes[index].clip_mask) write_mask(4 * depth + 14, true);
        xml += inner + "</masks>\n";
    }
    xml += pad + "</layer>\n";
    visiting_ids.erase(l.id);
    written_ids.insert(l.id);
    return {};
}

}  // namespace

std::expected<void, std::string> export_kra(std::span<const Layer> layers, std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> composite, const std::filesystem::path& path,
                                            std::span<const protocol::Pattern> patterns, float resolution_ppi,
                                            std::span<const protocol::TextMetrics> text_metrics) {
    try {
        // Layers are written from where they are; only those the file needs
        // changed get a copy: text placed on the canvas, impasto baked in.
        std::deque<Layer> changed;
        std::vector<const Layer*> records;
        records.reserve(layers.size());
        for (const auto& l : layers) {
            const bool text = l.data.text() && !l.is_section_divider && !is_shape(l);
            const bool impasto = l.impasto_depth > 0.0f && l.heightmap &&
                                 l.heightmap->size() == static_cast<std::uint64_t>(l.width) * l.height &&
                                 !l.pixels.empty();
            if (!text && !impasto) {
                records.push_back(&l);
                continue;
            }
            Layer& c = changed.emplace_back(l.clone());
            if (text) {
                // A text layer's buffer sits at its offsets: written as canvas pixels.
                const auto sz = checked_buffer_size(width, height, 4);
                if (!sz) return std::unexpected(std::string("Failed to create merged image for KRA"));
                PixelBytes px(static_cast<std::size_t>(*sz));
                for (std::uint32_t y = 0; y < height; ++y)
                    for (std::uint32_t x = 0; x < width; ++x) {
                        const std::uint32_t v = c.get_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                        const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
                        for (int k = 0; k < 4; ++k) px[o + k] = static_cast<std::uint8_t>(v >> (8 * k));
                    }
                c.pixels = std::move(px);
                c.width = width;
                c.height = height;
                c.data = protocol::LayerData{};
            }
            if (c.impasto_depth > 0.0f && c.heightmap &&
                c.heightmap->size() == static_cast<std::uint64_t>(c.width) * c.height && !c.pixels.empty())
                fx::apply_impasto(c.pixels, c.width, c.height, 0, 0, c.width, c.height, *c.heightmap, c.impasto_depth,
                                  c.impasto_angle, c.impasto_altitude);
            records.push_back(&c);
        }
        std::vector<std::optional<KraFilterConfig>> configs;
        configs.reserve(records.size());
        for (const Layer* c : records) {
            auto cfg = kra_adjustments::write_filter_config(*c);
            if (!cfg) return std::unexpected(cfg.error());
            configs.push_back(std::move(*cfg));
        }
        // Layers with effects name their style in the archive's style library,
        // which carries the document's patterns for its pattern overlays.
        std::vector<KraLayerNotes> notes(records.size());
        plan_clipping(records, notes);
        std::vector<fx::LibraryStyle> styles;
        std::deque<Layer> renamed;  // effects and styles only: the style library reads nothing else
        bool grey = false;
        for (std::size_t p = 0; p < records.size(); ++p) {
            const Layer* l = records[p];
            if (l->is_section_divider || fx::exportable_effects(*l).empty()) continue;
            if (fx::names_missing_pattern(*l, patterns)) {
                grey = true;
                Layer& r = renamed.emplace_back();
                r.effects = l->effects;
                r.styles = l->styles;
                fx::name_grey_pattern(r, patterns);
                l = &r;
            }
            const std::string id = uuid();
            notes[p].style_id = id.substr(1, id.size() - 2);
            styles.push_back({notes[p].style_id, records[p]->name, l});
        }
        const auto carried = fx::carried_patterns(patterns, grey);
        const auto library = styles.empty() && carried.empty() ? std::vector<std::uint8_t>{}
                                                               : fx::build_style_library(styles, carried);
        const std::string doc = document_name(path);
        std::map<std::uint64_t, std::size_t> ids;
        std::size_t exportable = 0;
        for (std::size_t p = 0; p < records.size(); ++p) {
            if (records[p]->is_section_divider) continue;
            ++exportable;
            if (!ids.emplace(records[p]->id, p).second)
                return std::unexpected(
                    fmt::format("Cannot export KRA hierarchy with duplicate layer id {}", records[p]->id));
        }
        for (const Layer* c : records) {
            if (c->is_section_divider || !c->parent_id) continue;
            auto it = ids.find(*c->parent_id);
            if (it == ids.end())
                return std::unexpected(fmt::format("Cannot export KRA layer '{}' with missing parent {}", c->name, *c->parent_id));
            if (records[it->second]->layer_type != LayerType::Group)
                return std::unexpected(
                    fmt::format("Cannot export KRA layer '{}' because parent {} is not a group", c->name, *c->parent_id));
        }
        const std::string escaped = xml_escape(doc);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xml += fmt::format("<!DOCTYPE DOC PUBLIC '-//KDE//DTD krita 2.0//EN' '{}'>\n", kDocDtd);
        xml += "<DOC";
        attr(xml, "xmlns", kDocNs);
        attr(xml, "editor", "Krita");
        attr(xml, "kritaVersion", "6.0.1");
        attr(xml, "syntaxVersion", "2.0");
        xml += ">\n  <IMAGE";
        attr(xml, "width", std::to_string(width));
        attr(xml, "height", std::to_string(height));
        attr(xml, "name", escaped);
        attr(xml, "mime", "application/x-kra");
        attr(xml, "colorspacename", "RGBA");
        attr(xml, "channeldepth", "U8");
        attr(xml, "profile", kProfileName);
        const float ppi = std::isfinite(resolution_ppi) && resolution_ppi >= 1.0f ? resolution_ppi : 72.0f;
        attr(xml, "x-res", fmt::format("{}", ppi));
        attr(xml, "y-res", fmt::format("{}", ppi));
        xml += ">\n    <layers>\n";
        std::set<std::uint64_t> visiting, written;
        for (std::size_t p = records.size(); p-- > 0;) {
            if (records[p]->is_section_divider || records[p]->parent_id) continue;
            if (auto r = write_layer_xml(xml, records, configs, notes, p, 0, visiting, written); !r) return r;
        }
        if (written.size() != exportable)
            return std::unexpected(std::string("Cannot export KRA hierarchy because one or more layers are unreachable"));
        xml += "    </layers>\n  </IMAGE>\n</DOC>\n";

        std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        info += fmt::format("<!DOCTYPE document-info PUBLIC '-//KDE//DTD document-info 1.1//EN' '{}'>\n", kInfoDtd);
        info += "<document-info";
        attr(info, "xmlns", kInfoNs);
        info += ">\n <about>\n";
        info += fmt::format("  <title>{}</title>\n", escaped);
        info += "  <initial-creator>meskara</initial-creator>\n  <editing-cycles>1</editing-cycles>\n"
                "  <creation-date>2026-01-01T00:00:00</creation-date>\n </about>\n</document-info>\n";

        const auto need = checked_mul(static_cast<std::uint64_t>(width) * 4, height);
        if (!need || *need > composite.size() || width == 0 || height == 0)
            return std::unexpected(std::string("Failed to create merged image for KRA"));

        // Written beside the target and renamed over it, so a failure never
        // leaves a damaged file where the old one was.
        auto saved = files::atomic_write_with(path, [&](std::FILE* f) {
            return write_archive(f, layers, records, configs, doc, xml, notes, info, composite, library, width, height,
                                 ppi, text_metrics);
        });
        if (!saved) return saved;
        return {};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Cannot export KRA: not enough memory"));
    }
}

}  // namespace mesk::kra::kra_export
