/*
 * Finds the codec for a picture, by file extension or by its leading bytes, in one constant table.
 * Each row ties a format to its names, signature test, decoder and encoder, and the lookups and
 * extension lists are read from those rows. Decoders sit behind to_rgba, so a caller gets 8-bit
 * RGBA whatever samples the file holds. Row order matters: it sets the order of the extension
 * lists and of the tests in guess_format.
 */
#include "mesk/io/picture_format.hpp"

#include <cstring>
#include <utility>

#include "codecs/codecs.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/text.hpp"

namespace mesk::io {

namespace {

using namespace detail;

// The size test comes first, so data too short for the magic is a plain mismatch and memcmp stays
// within the span.
bool starts_with(std::span<const std::uint8_t> data, std::string_view magic, std::size_t at = 0) {
    return data.size() >= at + magic.size() && std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

// The share of a watched decode that the decoder's own rows take; the
// conversion to 8-bit RGBA takes the rest.
constexpr double kDecodeShare = 0.9;

// A decoder's samples in the one 8-bit RGBA form.
template <DecodeResult (*Decode)(Bytes)>
std::expected<RgbaImage, ImageError> to_rgba(std::span<const std::uint8_t> data) {
    // The decoding stage must end before the converting one begins, so it lives inside a lambda
    // that is called at once.
    auto decoded = [&] {
        const progress::Stage decoding(0.0, kDecodeShare);
        return Decode(data);
    }();
    if (!decoded) return std::unexpected(decoded.error());
    const progress::Stage converting(kDecodeShare, 1.0);
    return to_rgba8(std::move(*decoded));
}

bool png(Bytes d) { return starts_with(d, "\x89PNG\r\n\x1a\n"); }
bool jpeg(Bytes d) { return starts_with(d, "\xff\xd8\xff"); }
bool gif(Bytes d) { return starts_with(d, "GIF87a") || starts_with(d, "GIF89a"); }
// RIFF also wraps other kinds of file, such as WAV, so the name at byte 8, after the four size
// bytes, decides.
bool webp(Bytes d) { return d.size() >= 12 && starts_with(d, "RIFF") && starts_with(d, "WEBP", 8); }
bool tiff(Bytes d) {
    return starts_with(d, std::string_view("II*\0", 4)) || starts_with(d, std::string_view("MM\0*", 4));
}
bool bmp(Bytes d) { return starts_with(d, "BM"); }
// The length is spelled out because a view made from the bare literal would end at its first zero
// byte. It would then be empty, and starts_with accepts an empty magic for every file.
bool ico(Bytes d) { return starts_with(d, std::string_view("\0\0\1\0", 4)); }
bool hdr(Bytes d) { return starts_with(d, "#?RADIANCE") || starts_with(d, "#?RGBE"); }
bool exr(Bytes d) { return starts_with(d, "\x76\x2f\x31\x01"); }
bool farbfeld(Bytes d) { return starts_with(d, "farbfeld"); }
bool qoi(Bytes d) { return starts_with(d, "qoif"); }
bool dds(Bytes d) { return starts_with(d, "DDS "); }
// The brand of the file-type box that follows the box size.
bool avif(Bytes d) { return d.size() >= 12 && starts_with(d, "ftypavi", 4); }
// Two bytes are a weak signature, so white space must follow the digit: "P6\n" passes, "P60" does
// not.
bool pnm(Bytes d) {
    return d.size() >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7' &&
           (d[2] == ' ' || d[2] == '\n' || d[2] == '\r' || d[2] == '\t');
}

// The formats the document window saves to first, in the order it lists them.
constexpr PictureFormat kFormats[] = {
    {ImageFormat::Png, "PNG", {"png", "apng"}, {"png"}, png, 0, to_rgba<decode_png>, encode_png, true},
    {ImageFormat::Jpeg, "JPEG", {"jpg", "jpeg", "jfif"}, {"jpg", "jpeg"}, jpeg, 0, to_rgba<decode_jpeg>, encode_jpeg,
     true},
    {ImageFormat::WebP, "WebP", {"webp"}, {"webp"}, webp, 0, to_rgba<decode_webp>, encode_webp, true},
    {ImageFormat::Avif, "AVIF", {"avif"}, {"avif"}, avif, 4, to_rgba<decode_avif>, encode_avif, true},
    {ImageFormat::Bmp, "BMP", {"bmp"}, {"bmp"}, bmp, 0, to_rgba<decode_bmp>, encode_bmp, true},
    {ImageFormat::Gif, "GIF", {"gif"}, {"gif"}, gif, 0, to_rgba<decode_gif>, encode_gif, true},
    {ImageFormat::Tiff, "TIFF", {"tiff", "tif"}, {"tiff", "tif"}, tiff, 0, to_rgba<decode_tiff>, encode_tiff, true},
    {ImageFormat::Tga, "TGA", {"tga"}, {"tga"}, nullptr, 0, to_rgba<decode_tga>, encode_tga, true},
    {ImageFormat::OpenExr, "OpenEXR", {"exr"}, {"exr"}, exr, 0, to_rgba<decode_exr>, encode_exr, true},
    {ImageFormat::Ico, "ICO", {"ico"}, {"ico"}, ico, 0, to_rgba<decode_ico>, encode_ico, false},
    {ImageFormat::Pnm, "PNM", {"pnm", "pbm", "pgm", "ppm", "pam"}, {"pnm"}, pnm, 0, to_rgba<decode_pnm>, encode_pnm,
     false},
    {ImageFormat::Qoi, "QOI", {"qoi"}, {"qoi"}, qoi, 0, to_rgba<decode_qoi>, encode_qoi, false},
    {ImageFormat::Hdr, "Radiance HDR", {"hdr"}, {"hdr"}, hdr, 0, to_rgba<decode_hdr>, encode_hdr, false},
    {ImageFormat::Dds, "DDS", {"dds"}, {"dds"}, dds, 0, to_rgba<decode_dds>, nullptr, false},
    {ImageFormat::Farbfeld, "Farbfeld", {"ff"}, {"ff", "farbfeld"}, farbfeld, 0, to_rgba<decode_farbfeld>,
     encode_farbfeld, false},
};

// The comparison is exact, so callers pass lower case without the dot. An empty extension is
// turned away first, since it would equal an empty slot in a row's list.
template <class Pick>
std::optional<ImageFormat> format_with_extension(std::string_view extension, Pick pick) {
    if (extension.empty()) return std::nullopt;
    for (const PictureFormat& f : kFormats)
        for (std::string_view e : pick(f))
            if (e == extension) return f.format;
    return std::nullopt;
}

}  // namespace

std::span<const PictureFormat> picture_formats() { return kFormats; }

// The pointer leads into the constant table and stays valid for the whole run; it is null for a
// format without a row.
const PictureFormat* find_picture_format(ImageFormat format) {
    for (const PictureFormat& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

std::string_view format_name(ImageFormat format) {
    const PictureFormat* f = find_picture_format(format);
    return f ? f->name : "unknown";
}

std::vector<std::string> load_extensions() {
    std::vector<std::string> out;
    for (const PictureFormat& f : kFormats)
        for (std::string_view e : f.load)
            if (!e.empty()) out.emplace_back(e);
    return out;
}

std::vector<std::string> document_save_extensions() {
    std::vector<std::string> out;
    for (const PictureFormat& f : kFormats)
        if (f.saved_by_documents)
            for (std::string_view e : f.save)
                if (!e.empty()) out.emplace_back(e);
    return out;
}

std::optional<ImageFormat> load_format_for_extension(std::string_view extension) {
    return format_with_extension(extension, [](const PictureFormat& f) { return f.load; });
}

// A result does not promise an encoder: "dds" gives Dds, whose row has none. The names differ from
// those for loading as well: "jfif" opens but is not a name to save under.
std::optional<ImageFormat> save_format_for_extension(std::string_view extension) {
    return format_with_extension(extension, [](const PictureFormat& f) { return f.save; });
}

FileNameParts split_file_name(const std::filesystem::path& path) {
    // The last component, ignoring trailing separators ("a/b/" names b).
    std::string whole = path.native();
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    const auto slash = whole.rfind('/');
    const std::string component = slash == std::string::npos ? whole : whole.substr(slash + 1);

    FileNameParts parts;
    if (component.empty() || component == "." || component == ".." || component == "/") return parts;
    const auto dot = component.rfind('.');
    // A leading dot belongs to the name, so ".png" is all stem with no extension. Otherwise the
    // last dot splits: "a.tar.gz" gives "a.tar" and "gz".
    if (dot == std::string::npos || dot == 0) {
        parts.stem = text::from_utf8_lossy(component);
        return parts;
    }
    parts.stem = text::from_utf8_lossy(std::string_view(component).substr(0, dot));
    // A name ending in a dot, such as "photo.", loses the dot and leaves the extension unset
    // rather than empty.
    if (dot + 1 < component.size()) parts.extension = text::from_utf8_lossy(std::string_view(component).substr(dot + 1));
    return parts;
}

// Signatures at the first byte are all tried before those further in. AVIF, tested at byte 4, thus
// cannot claim a file that a later row such as BMP knows by its start. A row without a signature,
// as TGA, is never guessed.
std::optional<ImageFormat> guess_format(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, size);
    for (const bool from_first_byte : {true, false})
        for (const PictureFormat& f : kFormats)
            if (f.signature && (f.signature_at == 0) == from_first_byte && f.signature(bytes)) return f.format;
    return std::nullopt;
}

}  // namespace mesk::io
