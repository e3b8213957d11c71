// The PNM family (PBM, PGM, PPM in plain and raw form, and PAM) with maxvals
// up to 65535. No Debian library reads and writes it from memory.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/codecs.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::io::detail {

namespace {

// Converts between the seven PNM kinds and 8-bit RGBA. decode_pnm lets read_header parse the
// header through a shared Tokens cursor, whose position then marks the start of the pixel data.
// The two bitmap kinds have loops of their own; the others gather one pixel's samples, and store
// scales them and spreads them over the four output channels. Sizes are checked before the output
// buffer is made. encode_pnm chooses between two raw forms by looking at the alpha values.
ImageError pnm_error(std::string_view what) { return ImageError::decoding(ImageFormat::Pnm, what); }

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A cursor over the input. The position is public because read_header steps over single bytes
// itself and decode_pnm goes on from where the header ended.
class Tokens {
public:
    explicit Tokens(Bytes d) : d_(d) {}
    std::size_t pos = 0;

    // Skips whitespace and "#" comments that run to the end of the line.
    void skip_blank() {
        while (pos < d_.size()) {
            if (is_space(d_[pos])) {
                ++pos;
            } else if (d_[pos] == '#') {
                while (pos < d_.size() && d_[pos] != '\n' && d_[pos] != '\r') ++pos;
            } else {
                break;
            }
        }
    }
    // Reads a decimal number after blanks and comments, and gives nothing when no digit follows or
    // the value exceeds 32 bits. The character after the last digit is not consumed, which lets
    // read_header check the single separator before raw data.
    std::optional<std::uint32_t> number(std::size_t max_digits = 10) {
        skip_blank();
        std::uint64_t v = 0;
        std::size_t digits = 0;
        while (pos < d_.size() && d_[pos] >= '0' && d_[pos] <= '9') {
            // The sum is held in 64 bits so that the test below sees the excess before anything
            // wraps: 4294967295 is accepted and 4294967296 is refused.
            v = v * 10 + (d_[pos] - '0');
            if (v > 0xffffffffULL) return std::nullopt;
            ++pos;
            if (++digits == max_digits) break;
        }
        if (digits == 0) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    }
    // The result is empty only at the end of the input, since skip_blank otherwise stops on a
    // character that belongs to a word. The whitespace after the word is left in place.
    std::string word() {
        skip_blank();
        std::string w;
        while (pos < d_.size() && !is_space(d_[pos]) && w.size() < 64) w.push_back(static_cast<char>(d_[pos++]));
        return w;
    }
    // The rest of a PAM header line, trimmed.
    std::string line_rest() {
        while (pos < d_.size() && (d_[pos] == ' ' || d_[pos] == '\t')) ++pos;
        std::string w;
        while (pos < d_.size() && d_[pos] != '\n' && w.size() < 64) w.push_back(static_cast<char>(d_[pos++]));
        while (!w.empty() && is_space(static_cast<std::uint8_t>(w.back()))) w.pop_back();
        return w;
    }

private:
    Bytes d_;
};

// The defaults suit the bitmap kinds, whose headers carry no maxval: it stays 1.
struct Header {
    char kind = 0;  // '1'..'7'
    std::uint32_t width = 0, height = 0, depth = 0, maxval = 1;
    bool alpha = false;  // PAM with an alpha channel
};

// On success the cursor stands on the first byte of pixel data, or for the plain kinds just after
// the last header number. Width, height, depth and maxval are all nonzero then, and maxval is at
// most 65535.
std::expected<Header, ImageError> read_header(Bytes data, Tokens& t) {
    Header h;
    if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '7') return std::unexpected(pnm_error("missing PNM signature"));
    h.kind = static_cast<char>(data[1]);
    t.pos = 2;
    if (h.kind != '7') {
        // The two reads run from left to right, so the width comes first.
        auto w = t.number(), hh = t.number();
        if (!w || !hh) return std::unexpected(pnm_error("invalid header"));
        h.width = *w;
        h.height = *hh;
        if (h.kind != '1' && h.kind != '4') {
            auto m = t.number();
            if (!m) return std::unexpected(pnm_error("invalid header"));
            h.maxval = *m;
        }
        h.depth = (h.kind == '3' || h.kind == '6') ? 3 : 1;
        // Raw data starts after exactly one whitespace character.
        if (h.kind >= '4') {
            // Only one character may be passed over: the first raw sample can itself have the
            // value of a space or a "#", and skip_blank would swallow it.
            if (t.pos >= data.size() || !is_space(data[t.pos])) return std::unexpected(pnm_error("invalid header"));
            ++t.pos;
        }
    } else {
        std::string tupltype;
        bool have_w = false, have_h = false, have_d = false, have_m = false;
        // Fields may come in any order, and a repeated one overwrites the earlier value. The flags
        // tell a field that was given from one that still has its default.
        for (;;) {
            const std::string key = t.word();
            if (key.empty()) return std::unexpected(pnm_error("missing ENDHDR"));
            if (key == "ENDHDR") break;
            if (key == "TUPLTYPE") {
                // Read as the rest of the line rather than as a word, so a TUPLTYPE without a
                // value gives an empty string and does not take the next key.
                tupltype = t.line_rest();
                continue;
            }
            auto v = t.number();
            if (!v) return std::unexpected(pnm_error("invalid header"));
            if (key == "WIDTH") h.width = *v, have_w = true;
            else if (key == "HEIGHT") h.height = *v, have_h = true;
            else if (key == "DEPTH") h.depth = *v, have_d = true;
            else if (key == "MAXVAL") h.maxval = *v, have_m = true;
            else return std::unexpected(pnm_error("unknown header field"));
        }
        if (!have_w || !have_h || !have_d || !have_m) return std::unexpected(pnm_error("incomplete header"));
        // The header ends with the newline after ENDHDR.
        if (t.pos >= data.size() || data[t.pos] != '\n') return std::unexpected(pnm_error("invalid header"));
        ++t.pos;
        if (h.depth < 1 || h.depth > 4) return std::unexpected(pnm_error("unsupported depth"));
        if (!tupltype.empty() && tupltype != "BLACKANDWHITE" && tupltype != "GRAYSCALE" && tupltype != "RGB" &&
            tupltype != "BLACKANDWHITE_ALPHA" && tupltype != "GRAYSCALE_ALPHA" && tupltype != "RGB_ALPHA")
            return std::unexpected(pnm_error("unsupported tuple type"));
        // The alpha flag follows from the depth alone: 2 is grey with alpha and 4 is RGB with
        // alpha.
        h.alpha = h.depth == 2 || h.depth == 4;
    }
    if (h.width == 0 || h.height == 0) return std::unexpected(pnm_error("empty picture"));
    // Scale divides by maxval, so zero must not get through; the upper bound keeps a sample within
    // two bytes.
    if (h.maxval == 0 || h.maxval > 65535) return std::unexpected(pnm_error("maxval out of range"));
    return h;
}

// Scales a sample to 8 bits: exact at 255, nearest 8-bit value at 65535,
// rounded proportion otherwise.
struct Scale {
    std::uint32_t maxval;
    std::uint8_t operator()(std::uint32_t v) const {
        if (maxval == 255) return static_cast<std::uint8_t>(v);
        if (maxval == 65535) return static_cast<std::uint8_t>((v + 128) / 257);
        // Adding half the divisor rounds to nearest. With a maxval of 15, a sample of 7 gives
        // (1785 + 7) / 15 = 119. The product stays below 2^32 because samples never exceed 65535.
        return static_cast<std::uint8_t>((v * 255u + maxval / 2) / maxval);
    }
};

// Writes one RGBA pixel from depth samples, with alpha last when present. With fewer than three
// colour samples the first is repeated as grey, so depth 2 uses s[0] for the colour and s[1] for
// the alpha.
void store(std::uint8_t* px, const std::uint32_t* s, std::uint32_t depth, bool alpha, const Scale& scale) {
    const std::uint32_t colour = alpha ? depth - 1 : depth;
    if (colour >= 3) {
        px[0] = scale(s[0]);
        px[1] = scale(s[1]);
        px[2] = scale(s[2]);
    } else {
        px[0] = px[1] = px[2] = scale(s[0]);
    }
    px[3] = alpha ? scale(s[depth - 1]) : 255;
}

}  // namespace

// Reads one picture; bytes after its last sample are ignored.
DecodeResult decode_pnm(Bytes data) {
    Tokens t(data);
    auto header = read_header(data, t);
    if (!header) return std::unexpected(header.error());
    const Header h = *header;
    const bool ascii = h.kind <= '3';
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * h.height;
    const std::uint64_t remaining = data.size() - t.pos;
    if (auto size = decode_buffer_size(h.width, h.height, 4); !size) return std::unexpected(size.error());

    // Every sample takes at least one byte (raw: one or two; P4: a bit), so a
    // file too short for its header's size is refused before allocating.
    const std::uint64_t sample_bytes = h.maxval > 255 ? 2 : 1;
    // For the raw kinds this is the exact size, which is why their loops below read without bounds
    // tests. For the plain kinds it is only a lower bound, so each read there still checks for the
    // end of the data.
    std::uint64_t needed;
    if (h.kind == '4') needed = (static_cast<std::uint64_t>(h.width) + 7) / 8 * h.height;
    else if (ascii) needed = pixels * h.depth;
    else needed = pixels * h.depth * sample_bytes;
    if (remaining < needed) return std::unexpected(pnm_error("the pixel data is truncated"));

    auto made = make_decoded(h.width, h.height, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    std::uint8_t* out = made->samples.data();

    if (h.kind == '4') {
        // Each row starts on a new byte. A width of 10 takes 2 bytes, and the last 6 bits are
        // padding that the inner loop never reaches.
        const std::size_t row_bytes = (h.width + 7) / 8;
        for (std::uint32_t y = 0; y < h.height; ++y) {
            const std::uint8_t* row = data.data() + t.pos + y * row_bytes;
            for (std::uint32_t x = 0; x < h.width; ++x, out += 4) {
                // The leftmost pixel is the highest bit, and a set bit is black, the reverse of
                // the grey kinds, where larger values are lighter.
                const bool black = (row[x / 8] >> (7 - x % 8)) & 1;
                out[0] = out[1] = out[2] = black ? 0 : 255;
                out[3] = 255;
            }
        }
        return std::move(*made);
    }
    if (h.kind == '1') {
        for (std::uint64_t i = 0; i < pixels; ++i, out += 4) {
            // Bits are taken one character at a time because they may stand without spaces: "0110"
            // is four pixels, which number() would read as one value.
            t.skip_blank();
            if (t.pos >= data.size() || (data[t.pos] != '0' && data[t.pos] != '1'))
                return std::unexpected(pnm_error("invalid bit"));
            const bool black = data[t.pos++] == '1';
            out[0] = out[1] = out[2] = black ? 0 : 255;
            out[3] = 255;
        }
        return std::move(*made);
    }

    const Scale scale{h.maxval};
    std::uint32_t s[4];
    // Used by the raw kinds only; the plain ones go on through the cursor.
    const std::uint8_t* raw = data.data() + t.pos;
    for (std::uint64_t i = 0; i < pixels; ++i, out += 4) {
        for (std::uint32_t c = 0; c < h.depth; ++c) {
            std::uint32_t v;
            if (ascii) {
                auto n = t.number(6);
                if (!n) return std::unexpected(pnm_error("invalid sample"));
                v = *n;
            } else if (sample_bytes == 2) {
                // Two-byte samples have the high byte first: 1 then 2 is 258.
                v = (static_cast<std::uint32_t>(raw[0]) << 8) | raw[1];
                raw += 2;
            } else {
                v = *raw++;
            }
            // Keeps the scaled result within 0 to 255; a larger sample would wrap when Scale
            // narrows it to a byte.
            if (v > h.maxval) return std::unexpected(pnm_error("sample value exceeds maxval"));
            s[c] = v;
        }
        store(out, s, h.depth, h.alpha, scale);
    }
    return std::move(*made);
}

EncodeResult encode_pnm(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::unexpected(ImageError::encoding(ImageFormat::Pnm, "the picture is empty"));
    // The result serves only as a check: once four bytes a pixel are known to fit, the pixel count
    // and the three-byte size used below fit too.
    const auto bytes4 = checked_buffer_size(width, height, 4);
    if (!bytes4) return std::unexpected(ImageError::encoding(ImageFormat::Pnm, "the picture is too large"));
    const std::size_t count = static_cast<std::size_t>(width) * height;
    bool opaque = true;
    // Stops at the first pixel that is not fully opaque, since one is enough to need the alpha
    // channel.
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;

    // An opaque picture is written as a raw PPM, which every reader knows; one
    // with transparency as a PAM, which keeps the alpha channel.
    std::string header = opaque ? "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n"
                                : "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    if (opaque) {
        out.resize(header.size() + count * 3);
        // Taken after the resize, which may move the storage.
        std::uint8_t* dst = out.data() + header.size();
        for (std::size_t i = 0; i < count; ++i) {
            dst[i * 3] = rgba[i * 4];
            dst[i * 3 + 1] = rgba[i * 4 + 1];
            dst[i * 3 + 2] = rgba[i * 4 + 2];
        }
    } else {
        // The input already has the sample order that the PAM header declares, so it is copied
        // unchanged.
        out.insert(out.end(), rgba, rgba + count * 4);
    }
    return out;
}

}  // namespace mesk::io::detail
