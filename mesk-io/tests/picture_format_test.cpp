/*
 * Checks how a picture's format is chosen and that the format table agrees with itself. The first
 * tests pin fixed examples for splitting file names, looking up extensions and recognising leading
 * bytes. The PictureFormatRows tests instead walk picture_formats(), so a newly added row is
 * checked without a change here. They compare the rows with the lookup functions and then run the
 * codecs on a small picture.
 */
#include <gtest/gtest.h>

#include "mesk/io/picture_format.hpp"

#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "mesk/io/codec.hpp"

namespace mesk::io {
namespace {

TEST(FileNameParts, SplitsTheLastComponent) {
    struct Case {
        const char* path;
        const char* stem;
        std::optional<std::string> extension;
    };
    // The last dot decides, so "archive.tar.png" keeps "archive.tar" as its stem. A missing
    // extension is nullopt and not an empty string, also after a trailing dot, and the case of the
    // letters is kept.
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

// The single byte ff is not valid UTF-8 and turns into the three bytes of U+FFFD, so the stem
// grows by two bytes.
TEST(FileNameParts, InvalidUtf8BecomesReplacementCharacter) {
    const auto parts = split_file_name(std::string("bad\xff" "name.png"));
    EXPECT_EQ(parts.stem, "bad\xEF\xBF\xBDname");
}

// A format may be loadable under an extension that cannot be used for saving, and farbfeld is the
// reverse: it has a save extension but no load extension.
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
    // Samples with zero bytes inside pass an explicit length, since a plain literal would end at
    // the first zero. The literal after \x1c is split because the f of ftyp would otherwise be
    // read as another hex digit.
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
        // A file-type box whose size reads as an ICO header is taken for ICO:
        // signatures from the first byte go before the AVIF brand at byte 4.
        {std::string("\0\0\1\0ftypavif\0\0\0\0", 16), ImageFormat::Ico},
        {std::string("\0\0\0\x1c" "ftypavif\0\0\0\0", 16), ImageFormat::Avif},
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guess_format(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.format)
            << c.bytes;
}


// Extensions are gathered in two maps while the rows are walked and looked up afterwards, so an
// extension claimed by two rows is caught at insertion and a lookup that disagrees with the table
// is caught at the end. Loading and saving are kept apart because one extension may appear in both
// lists.
TEST(PictureFormatRows, EveryRowIsCompleteAndEveryExtensionLeadsToOneFormat) {
    std::set<ImageFormat> formats;
    std::map<std::string_view, ImageFormat> loads, saves;
    for (const PictureFormat& f : picture_formats()) {
        SCOPED_TRACE(std::string(f.name));
        // insert reports false in second when the format is already in the set.
        EXPECT_TRUE(formats.insert(f.format).second) << "a second row for one format";
        EXPECT_FALSE(f.name.empty());
        EXPECT_EQ(format_name(f.format), f.name);
        EXPECT_TRUE(f.decode);
        EXPECT_FALSE(f.load.front().empty());
        for (const auto* list : {&f.load, &f.save}) {
            auto& seen = list == &f.load ? loads : saves;
            bool ended = false;
            for (std::string_view e : *list) {
                // Unused places in a list are empty strings and must come last. Once one is seen,
                // ended stays true, so a list such as "jpg", "", "jpeg" fails at "jpeg".
                ended = ended || e.empty();
                if (e.empty()) continue;
                EXPECT_FALSE(ended) << "an extension after an empty place: " << e;
                for (char c : e) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(c)) << e;
                EXPECT_TRUE(seen.emplace(e, f.format).second) << e << " names two formats";
            }
        }
        // A format that documents save needs both an encoder and at least one extension to save
        // under.
        if (f.saved_by_documents) EXPECT_TRUE(f.encode && !f.save.front().empty());
    }
    for (const auto& [e, format] : loads) EXPECT_EQ(load_format_for_extension(e), format) << e;
    for (const auto& [e, format] : saves) EXPECT_EQ(save_format_for_extension(e), format) << e;
    EXPECT_FALSE(load_format_for_extension(""));
    EXPECT_FALSE(save_format_for_extension(""));
    // The number of rows, cast to the enum, serves as a value that no row describes.
    EXPECT_EQ(format_name(static_cast<ImageFormat>(picture_formats().size())), "unknown");
}

// A row's encoder, decoder and signature belong to one format: what the
// encoder writes, the decoder reads back and the signature recognises.
TEST(PictureFormatRows, EachCodecReadsBackWhatItWritesAndItsSignatureNamesItsRow) {
    // Six opaque pixels, 3 × 2 × 4 = 24 bytes. The unequal sides reveal an exchange of width and
    // height.
    const std::vector<std::uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  255, 0,   0,  255, 255,
                                            10,  20, 30, 255, 40, 50,  60, 255, 250, 99, 9,   255};
    for (const PictureFormat& f : picture_formats()) {
        SCOPED_TRACE(std::string(f.name));
        const auto written = encode_picture(rgba.data(), 3, 2, f.format);
        // A row without an encoder must make encode_picture fail as Unsupported; there is then
        // nothing to read back.
        if (!f.encode) {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().kind, ImageErrorKind::Unsupported);
            continue;
        }
        ASSERT_TRUE(written) << written.error().text;
        const auto read = decode_picture(*written, f.format);
        ASSERT_TRUE(read) << read.error().text;
        // Only the size is compared, because lossy formats do not return the exact pixels.
        EXPECT_EQ(read->width, 3u);
        EXPECT_EQ(read->height, 2u);
        // Rows without a signature are left out, as they cannot be recognised from their leading
        // bytes.
        if (f.signature) EXPECT_EQ(guess_format(written->data(), written->size()), f.format);
    }
}

}  // namespace
}  // namespace mesk::io
