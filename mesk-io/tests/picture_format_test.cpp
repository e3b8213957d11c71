#include <gtest/gtest.h>

#include "mesk/io/picture_format.hpp"

namespace mesk::io {
namespace {

TEST(FileNameParts, SplitsTheLastComponent) {
    struct Case {
        const char* path;
        const char* stem;
        std::optional<std::string> extension;
    };
    const Case cases[] = {
        {"/home/u/Photo.PNG", "Photo", "PNG"},
        {"archive.tar.png", "archive.tar", "png"},
        {"dir.d/noext", "noext", std::nullopt},
        {"/pics/.jpg", ".jpg", std::nullopt},  // a leading dot starts no extension
        {"trailing.", "trailing", std::nullopt},
        {"a/b/..", "", std::nullopt},
        {"a/pic.qoi/", "pic", "qoi"},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = split_file_name(c.path);
        EXPECT_EQ(parts.stem, c.stem) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
}

TEST(FileNameParts, InvalidUtf8BecomesReplacementCharacter) {
    const auto parts = split_file_name(std::string("bad\xff" "name.png"));
    EXPECT_EQ(parts.stem, "bad\xEF\xBF\xBDname");
}

TEST(ExtensionTables, LoadAndSaveListsDiffer) {
    for (const char* ext : {"apng", "jfif", "pbm", "pam", "ppm", "pgm", "dds", "avif"})
        EXPECT_TRUE(load_format_for_extension(ext)) << ext;
    for (const char* ext : {"apng", "jfif", "pbm", "pam", "ppm", "pgm"}) EXPECT_FALSE(save_format_for_extension(ext)) << ext;
    EXPECT_FALSE(load_format_for_extension("farbfeld"));
    EXPECT_EQ(save_format_for_extension("farbfeld"), ImageFormat::Farbfeld);
    EXPECT_EQ(save_format_for_extension("avif"), ImageFormat::Avif);
    EXPECT_EQ(save_format_for_extension("dds"), ImageFormat::Dds);
    EXPECT_EQ(load_format_for_extension("jfif"), ImageFormat::Jpeg);
    EXPECT_EQ(load_format_for_extension("pam"), ImageFormat::Pnm);
    EXPECT_FALSE(load_format_for_extension("jpgx"));
    EXPECT_FALSE(load_format_for_extension("PNG"));  // callers lower-case first
}

TEST(GuessFormat, RecognisesLeadingBytes) {
    struct Case {
        std::string bytes;
        std::optional<ImageFormat> format;
    };
    const Case cases[] = {
        {"\x89PNG\r\n\x1a\n....", ImageFormat::Png},
        {"\xff\xd8\xff\xe0", ImageFormat::Jpeg},
        {"GIF89a", ImageFormat::Gif},
        {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), ImageFormat::WebP},
        {std::string("II*\0", 4), ImageFormat::Tiff},
        {"BM....", ImageFormat::Bmp},
        {"farbfeld", ImageFormat::Farbfeld},
        {"qoif", ImageFormat::Qoi},
        {"DDS |", ImageFormat::Dds},
        {"P6\n1 1\n255\n", ImageFormat::Pnm},
        {"P9\n", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guess_format(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.format)
            << c.bytes;
}

}  // namespace
}  // namespace mesk::io
