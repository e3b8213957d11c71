#include "mesk/io/picture_format.hpp"

#include <array>
#include <cstring>
#include <utility>

#include "mesk/support/text.hpp"

namespace mesk::io {

namespace {

using Entry = std::pair<std::string_view, ImageFormat>;

constexpr std::array kLoadTable{
    Entry{"png", ImageFormat::Png},      Entry{"apng", ImageFormat::Png},     Entry{"jpg", ImageFormat::Jpeg},
    Entry{"jpeg", ImageFormat::Jpeg},    Entry{"jfif", ImageFormat::Jpeg},    Entry{"gif", ImageFormat::Gif},
    Entry{"webp", ImageFormat::WebP},    Entry{"tif", ImageFormat::Tiff},     Entry{"tiff", ImageFormat::Tiff},
    Entry{"tga", ImageFormat::Tga},      Entry{"dds", ImageFormat::Dds},      Entry{"bmp", ImageFormat::Bmp},
    Entry{"ico", ImageFormat::Ico},      Entry{"hdr", ImageFormat::Hdr},      Entry{"exr", ImageFormat::OpenExr},
    Entry{"pbm", ImageFormat::Pnm},      Entry{"pam", ImageFormat::Pnm},      Entry{"ppm", ImageFormat::Pnm},
    Entry{"pgm", ImageFormat::Pnm},      Entry{"pnm", ImageFormat::Pnm},      Entry{"ff", ImageFormat::Farbfeld},
    Entry{"avif", ImageFormat::Avif},    Entry{"qoi", ImageFormat::Qoi},
};

constexpr std::array kSaveTable{
    Entry{"ff", ImageFormat::Farbfeld},  Entry{"farbfeld", ImageFormat::Farbfeld},
    Entry{"png", ImageFormat::Png},      Entry{"jpg", ImageFormat::Jpeg},
    Entry{"jpeg", ImageFormat::Jpeg},    Entry{"bmp", ImageFormat::Bmp},
    Entry{"gif", ImageFormat::Gif},      Entry{"tif", ImageFormat::Tiff},
    Entry{"tiff", ImageFormat::Tiff},    Entry{"ico", ImageFormat::Ico},
    Entry{"pnm", ImageFormat::Pnm},      Entry{"qoi", ImageFormat::Qoi},
    Entry{"tga", ImageFormat::Tga},      Entry{"webp", ImageFormat::WebP},
    Entry{"avif", ImageFormat::Avif},    Entry{"hdr", ImageFormat::Hdr},
    Entry{"exr", ImageFormat::OpenExr},  Entry{"dds", ImageFormat::Dds},
};

template <std::size_t N>
std::optional<ImageFormat> find(const std::array<Entry, N>& table, std::string_view ext) {
    for (const auto& [name, format] : table)
        if (name == ext) return format;
    return std::nullopt;
}

bool starts_with(const std::uint8_t* data, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

}  // namespace

std::optional<ImageFormat> load_format_for_extension(std::string_view extension) {
    return find(kLoadTable, extension);
}

std::optional<ImageFormat> save_format_for_extension(std::string_view extension) {
    return find(kSaveTable, extension);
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
    if (dot == std::string::npos || dot == 0) {
        parts.stem = text::from_utf8_lossy(component);
        return parts;
    }
    parts.stem = text::from_utf8_lossy(std::string_view(component).substr(0, dot));
    if (dot + 1 < component.size()) parts.extension = text::from_utf8_lossy(std::string_view(component).substr(dot + 1));
    return parts;
}

std::optional<ImageFormat> guess_format(const std::uint8_t* data, std::size_t size) {
    if (starts_with(data, size, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (starts_with(data, size, "\xff\xd8\xff")) return ImageFormat::Jpeg;
    if (starts_with(data, size, "GIF87a") || starts_with(data, size, "GIF89a")) return ImageFormat::Gif;
    if (size >= 12 && starts_with(data, size, "RIFF") && std::memcmp(data + 8, "WEBP", 4) == 0)
        return ImageFormat::WebP;
    if (starts_with(data, size, std::string_view("II*\0", 4)) || starts_with(data, size, std::string_view("MM\0*", 4)))
        return ImageFormat::Tiff;
    if (starts_with(data, size, "BM")) return ImageFormat::Bmp;
    if (starts_with(data, size, std::string_view("\0\0\1\0", 4))) return ImageFormat::Ico;
    if (starts_with(data, size, "#?RADIANCE") || starts_with(data, size, "#?RGBE")) return ImageFormat::Hdr;
    if (starts_with(data, size, "\x76\x2f\x31\x01")) return ImageFormat::OpenExr;
    if (starts_with(data, size, "farbfeld")) return ImageFormat::Farbfeld;
    if (starts_with(data, size, "qoif")) return ImageFormat::Qoi;
    if (starts_with(data, size, "DDS ")) return ImageFormat::Dds;
    if (size >= 12 && std::memcmp(data + 4, "ftypavi", 7) == 0) return ImageFormat::Avif;
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
        (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t'))
        return ImageFormat::Pnm;
    return std::nullopt;
}

}  // namespace mesk::io
