#pragma once
// A parsed font: its own FreeType library instance and face over a copy of the
// font file's bytes. The store's lock serialises all use of one font.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mesk::text {

class Font {
public:
    static std::expected<std::unique_ptr<Font>, std::string> parse(std::span<const std::uint8_t> bytes);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FT_Face face() const { return face_; }

private:
    Font() = default;
    std::vector<std::uint8_t> bytes_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace mesk::text
