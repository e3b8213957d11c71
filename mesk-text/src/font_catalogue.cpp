/*
 * Builds the list of installed families from fontconfig's faces and reads the file behind a chosen
 * family. The system loader only gathers faces; the builder over an explicit list picks one face
 * per family and records its position in the database. A file is then reached from the family name
 * through that position to the path.
 */
#include "mesk/text/font_catalogue.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "mesk/support/text.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::text {

FontCatalogue FontCatalogue::from_faces(std::vector<FontFace> faces) {
    FontCatalogue cat;
    cat.database_ = std::move(faces);
    for (std::size_t i = 0; i < cat.database_.size(); ++i) {
        const FontFace& face = cat.database_[i];
        // Later faces of a collection file get no family entry, but they stay in the database, so
        // positions still match the input order.
        if (face.index != 0 || face.families.empty()) continue;
        const std::string name(mesk::text::trim(face.families.front()));
        if (name.empty()) continue;
        // With an italic face at 0 and upright ones at 1 and 2, the entry starts at 0, moves to 1
        // and stays there.
        auto [it, inserted] = cat.faces_.try_emplace(name, i);
        // Keep the first upright face of a family; a sloped one gives way.
        if (!inserted && !cat.database_[it->second].upright) it->second = i;
    }
    cat.families_.reserve(cat.faces_.size() + 1);
    cat.families_.push_back(kDefaultFontName);
    for (const auto& [name, idx] : cat.faces_) cat.families_.push_back(name);
    return cat;
}

FontCatalogue FontCatalogue::load_system() {
    std::vector<FontFace> faces;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config) {
        FcPattern* pattern = FcPatternCreate();
        // The empty pattern matches every font; the object set names the properties each result
        // carries.
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SLANT, nullptr);
        if (FcFontSet* set = FcFontList(config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* p = set->fonts[i];
                // The pattern owns the strings it returns, so they are copied before the set is
                // destroyed.
                FcChar8* file = nullptr;
                if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                FontFace face;
                face.path = reinterpret_cast<const char*>(file);
                int index = 0;
                if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
                int slant = FC_SLANT_ROMAN;
                if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) face.upright = slant == FC_SLANT_ROMAN;
                FcChar8* family = nullptr;
                // An index past the last family name gives no match, which ends the loop;
                // fontconfig's order is kept, as the first name is the one used later.
                for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k)
                    face.families.emplace_back(reinterpret_cast<const char*>(family));
                faces.push_back(std::move(face));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    return from_faces(std::move(faces));
}

std::optional<std::size_t> FontCatalogue::face_of(const std::string& family) const {
    const auto it = faces_.find(family);
    if (it == faces_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> map_font_file(const FontCatalogue& catalogue, const std::string& family) {
    const auto idx = catalogue.face_of(family);
    if (!idx || *idx >= catalogue.database().size()) return std::nullopt;
    const std::string& path = catalogue.database()[*idx].path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    // A length of zero cannot be mapped, and a directory or device has no file contents to copy.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            // The copy outlives the mapping. Running out of memory is caught here so that the
            // unmapping and closing below still run, and it counts as an unreadable file.
            try {
                const auto* bytes = static_cast<const std::uint8_t*>(map);
                out.emplace(bytes, bytes + size);
            } catch (const std::bad_alloc&) {
                out.reset();
            }
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return out;
}

}  // namespace mesk::text
