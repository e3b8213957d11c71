/*
 * Opens a ZIP archive from a file or from memory, finds entries by name or by ending, and unpacks
 * them into byte vectors. Both open functions copy the entry names in archive order and build a
 * sorted index of them reversed, which the lookups search. read() instead asks libzip for the
 * entry by name. The source is remembered so that reopen() can make a second, independent handle.
 */
#include "mesk/kra/zip_reader.hpp"

#include <zip.h>

#include <fmt/format.h>

#include <algorithm>

namespace mesk::kra {

struct ZipReader::Impl {
    zip_t* archive = nullptr;
    // Where the archive was opened from, for another handle on it.
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
    ~Impl() {
        // zip_discard closes the archive without writing anything back.
        if (archive) zip_discard(archive);
    }
};

namespace {
std::string zip_error_text(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    // The message belongs to err, so it is copied before zip_error_fini releases it.
    std::string s = zip_error_strerror(&err);
    zip_error_fini(&err);
    return s;
}
}  // namespace

// Defaulted here, where Impl is complete, because destroying the Impl needs its definition. A
// moved-from reader has no Impl and must not be read or reopened.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

namespace {
std::vector<std::string> entry_names(zip_t* za) {
    std::vector<std::string> names;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // A nameless entry still gets a slot, so positions in names_ stay equal to libzip's entry
        // indexes.
        names.emplace_back(name ? name : "");
    }
    return names;
}
}  // namespace

std::expected<ZipReader, std::string> ZipReader::open_file(const std::filesystem::path& path) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!za) return std::unexpected(zip_error_text(err));
    ZipReader r;
    r.impl_ = std::make_unique<Impl>();
    r.impl_->archive = za;
    r.impl_->path = path;
    r.names_ = entry_names(za);
    r.index_names();
    return r;
}

std::expected<ZipReader, std::string> ZipReader::reopen() const {
    return impl_->path.empty() ? open_memory(impl_->bytes) : open_file(impl_->path);
}

std::expected<ZipReader, std::string> ZipReader::open_memory(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to take ownership of the buffer, and it makes no copy, so the bytes
    // must outlive this reader and those reopened from it.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src) {
        std::string s = zip_error_strerror(&error);
        zip_error_fini(&error);
        return std::unexpected(s);
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za) {
        std::string s = zip_error_strerror(&error);
        // A failed open leaves src with the caller; after success the archive owns it.
        zip_source_free(src);
        zip_error_fini(&error);
        return std::unexpected(s);
    }
    zip_error_fini(&error);
    ZipReader r;
    r.impl_ = std::make_unique<Impl>();
    r.impl_->archive = za;
    r.impl_->bytes = bytes;
    r.names_ = entry_names(za);
    r.index_names();
    return r;
}

// Reversing turns "ends with" into "starts with", so names sharing an ending lie side by side once
// sorted: "a.xml" is stored as "lmx.a".
void ZipReader::index_names() {
    reversed_.clear();
    reversed_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) reversed_.emplace_back(std::string(names_[i].rbegin(), names_[i].rend()), i);
    std::sort(reversed_.begin(), reversed_.end());
}

// Walks the run of entries that start with the reversed suffix and keeps the lowest archive index
// whose name also contains part. The size of names_ means no match.
std::size_t ZipReader::suffix_index(std::string_view suffix, std::string_view part) const {
    const std::string key(suffix.rbegin(), suffix.rend());
    std::size_t best = names_.size();
    auto it = std::lower_bound(reversed_.begin(), reversed_.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    for (; it != reversed_.end() && std::string_view(it->first).starts_with(key); ++it)
        if (it->second < best && (part.empty() || names_[it->second].find(part) != std::string::npos)) best = it->second;
    return best;
}

std::size_t ZipReader::name_index(std::string_view name) const {
    const std::string key(name.rbegin(), name.rend());
    auto it = std::lower_bound(reversed_.begin(), reversed_.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    // Equal names sort by index, so a duplicate resolves to its first entry.
    return it != reversed_.end() && it->first == key ? it->second : names_.size();
}

const std::string* ZipReader::find_suffix(std::string_view suffix, std::string_view part) const {
    const std::size_t i = suffix_index(suffix, part);
    return i < names_.size() ? &names_[i] : nullptr;
}

std::expected<std::vector<std::uint8_t>, std::string> ZipReader::read(const std::string& name,
                                                                      std::uint64_t max_bytes) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(impl_->archive, name.c_str(), 0, &st) != 0)
        return std::unexpected(fmt::format("No entry '{}' in the archive", name));
    // Refuses on the declared size before any memory is reserved for it; a size equal to max_bytes
    // is allowed.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > max_bytes)
        return std::unexpected(fmt::format("Archive entry '{}' is too large ({} bytes)", name, st.size));
    zip_file_t* f = zip_fopen(impl_->archive, name.c_str(), 0);
    if (!f) return std::unexpected(zip_strerror(impl_->archive));
    std::vector<std::uint8_t> out;
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
    std::uint8_t buf[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            // The text belongs to f, so it is copied before f is closed.
            std::string e = zip_file_strerror(f);
            zip_fclose(f);
            return std::unexpected(e);
        }
        if (n == 0) break;
        // The declared size may lie: bound what is actually inflated.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            zip_fclose(f);
            return std::unexpected(fmt::format("Archive entry '{}' is too large", name));
        }
        out.insert(out.end(), buf, buf + n);
    }
    zip_fclose(f);
    return out;
}

}  // namespace mesk::kra
