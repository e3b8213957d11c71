/*
 * Parses font bytes into FreeType faces and keeps them in an ordered map that owns them. Bytes
 * reach the map only after they have given a scalable face, so a failed load leaves the store as
 * it was. Lookups hand out plain pointers into the map, which hold until that entry is replaced or
 * the store is destroyed.
 */
#include "mesk/text/font_cache.hpp"

#include "font.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::text {

std::expected<std::unique_ptr<Font>, std::string> Font::parse(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<Font> f(new Font());
    // FreeType reads a memory face straight from this buffer, so the copy must live as long as the
    // face.
    f->bytes_.assign(bytes.begin(), bytes.end());
    if (FT_Init_FreeType(&f->library_) != 0) return std::unexpected("Font engine could not start");
    if (f->bytes_.empty() ||
        FT_New_Memory_Face(f->library_, f->bytes_.data(), static_cast<FT_Long>(f->bytes_.size()), 0, &f->face_) != 0)
        return std::unexpected("Not a usable font");
    if (!FT_IS_SCALABLE(f->face_)) return std::unexpected("Not a usable font");
    return f;
}

// The face goes before its library, and both before the bytes, which are freed after this body. A
// parse that stopped early leaves null handles, which are skipped.
Font::~Font() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

bool FontNameOrder::operator()(std::string_view a, std::string_view b) const {
    const bool ad = a == kDefaultFontName, bd = b == kDefaultFontName;
    // Not less than itself, as a strict order needs: "default" sorts before "Arial", and two equal
    // defaults give false.
    if (ad || bd) return ad && !bd;
    return a < b;
}

FontCache::FontCache() = default;
FontCache::~FontCache() = default;
FontCache::FontCache(FontCache&&) noexcept = default;
FontCache& FontCache::operator=(FontCache&&) noexcept = default;

FontCache FontCache::with_default() {
    FontCache c;
    (void)c.load_font(kDefaultFontName, default_font_bytes());
    return c;
}

std::expected<void, std::string> FontCache::load_font(std::string name, std::span<const std::uint8_t> bytes) {
    auto font = Font::parse(bytes);
    if (!font) return std::unexpected(font.error() + ": " + name);
    fonts_.insert_or_assign(std::move(name), std::move(*font));
    return {};
}

bool FontCache::has_font(std::string_view name) const { return fonts_.find(name) != fonts_.end(); }

std::vector<std::string> FontCache::font_names() const {
    std::vector<std::string> out;
    out.reserve(fonts_.size());
    for (const auto& [name, font] : fonts_) out.push_back(name);
    return out;
}

const Font* FontCache::find(std::string_view name) const {
    const auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

std::pair<const std::string*, const Font*> FontCache::first() const {
    if (fonts_.empty()) return {nullptr, nullptr};
    return {&fonts_.begin()->first, fonts_.begin()->second.get()};
}

}  // namespace mesk::text
