#pragma once
// The font store: parsed fonts under exact, case-sensitive names. Iteration is
// in a fixed order, "default" first and then the other names in ascending byte
// order, so the fallback font never depends on how the store was filled.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::text {

class Font;  // a parsed font (FreeType face and its bytes)

struct FontNameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(FontCache&&) noexcept;
    FontCache& operator=(FontCache&&) noexcept;

    // A store holding only the built-in font under "default".
    static FontCache with_default();

    // Parses the bytes and stores the font under `name`, replacing any font of
    // that name; an error text when the bytes are not a usable font.
    std::expected<void, std::string> load_font(std::string name, std::span<const std::uint8_t> bytes);

    bool has_font(std::string_view name) const;
    bool empty() const { return fonts_.empty(); }
    // Every name in iteration order.
    std::vector<std::string> font_names() const;

    const Font* find(std::string_view name) const;
    // The first font in iteration order, with its name; null when empty.
    std::pair<const std::string*, const Font*> first() const;

private:
    std::map<std::string, std::unique_ptr<Font>, FontNameOrder> fonts_;
};

}  // namespace mesk::text
