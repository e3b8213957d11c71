#pragma once
// The font families installed on the system, as the Text tool offers them:
// "default" (the built-in font) first, then every family once in ascending
// byte order, each backed by the first upright face found for it. Built once
// at start; fonts installed later are seen at the next start.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mesk::text {

// One face of the font database.
struct FontFace {
    std::string path;                   // the font file
    int index = 0;                      // face number within a collection file
    std::vector<std::string> families;  // family names, the first preferred
    bool upright = true;                // style normal (not italic or oblique)
};

class FontCatalogue {
public:
    // Loads the system's fonts through fontconfig; never fails (no fonts gives
    // just "default").
    static FontCatalogue load_system();
    // The catalogue over an explicit face list, in database order.
    static FontCatalogue from_faces(std::vector<FontFace> faces);

    const std::vector<std::string>& families() const { return families_; }
    const std::vector<FontFace>& database() const { return database_; }
    // The face entered for a family (by database position), or nothing.
    std::optional<std::size_t> face_of(const std::string& family) const;

private:
    std::vector<FontFace> database_;
    std::vector<std::string> families_;
    std::map<std::string, std::size_t> faces_;
};

// The whole font file of the face entered for `family` (exact name), or
// nothing when the family is unknown or the file cannot be read.
std::optional<std::vector<std::uint8_t>> map_font_file(const FontCatalogue& catalogue, const std::string& family);

}  // namespace mesk::text
