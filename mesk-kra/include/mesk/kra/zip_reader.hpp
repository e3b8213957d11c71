#pragma once
// Read access to a zip archive: entry names in archive order and whole
// entries by name, with a bound on every entry's size.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::kra {

class ZipReader {
public:
    static std::expected<ZipReader, std::string> open_file(const std::filesystem::path& path);
    // The bytes must outlive the reader.
    static std::expected<ZipReader, std::string> open_memory(std::span<const std::uint8_t> bytes);
    // Another handle on the same file or bytes. One handle reads on one
    // thread at a time; threads that read side by side each take their own.
    std::expected<ZipReader, std::string> reopen() const;
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    const std::vector<std::string>& names() const { return names_; }
    // The whole entry; an error when it is missing, unreadable or larger than
    // max_bytes (its declared and its actual size are both checked).
    std::expected<std::vector<std::uint8_t>, std::string> read(const std::string& name,
                                                               std::uint64_t max_bytes) const;
    // The first entry name ending with `suffix` (and containing `part`, when
    // given), in archive order. Found through an index of the names, so an
    // archive of many thousand layers costs no quadratic search.
    const std::string* find_suffix(std::string_view suffix, std::string_view part = {}) const;
    // The same as an index into names(), or names().size() when there is none.
    std::size_t suffix_index(std::string_view suffix, std::string_view part = {}) const;
    // The index of the first entry of exactly this name, or names().size().
    std::size_t name_index(std::string_view name) const;

private:
    ZipReader() = default;
    void index_names();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> names_;
    // Every name reversed, with its index, sorted: the names ending with a
    // suffix are one range of it.
    std::vector<std::pair<std::string, std::size_t>> reversed_;
};

// Largest entry the KRA reader inflates (tile files of big canvases included).
inline constexpr std::uint64_t kMaxKraEntryBytes = 1ULL << 30;

}  // namespace mesk::kra
