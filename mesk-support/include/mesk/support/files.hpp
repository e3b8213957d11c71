#pragma once
// File helpers: every save goes through atomic_write (temporary file beside
// the target, flushed, then renamed over it), so a failed save never leaves a
// half-written file; every load of outside data is bounded. The new file keeps
// the replaced one's mode (and owner where allowed), and a symbolic link is
// written through to the file it names.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::files {

// Writes `bytes` to `path` atomically. Error text on failure; the old file,
// if any, is untouched then.
std::expected<void, std::string> atomic_write(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes);
std::expected<void, std::string> atomic_write(const std::filesystem::path& path, std::string_view bytes);

// Streams the file's content through `writer` (which receives an open FILE*
// and returns an error text or nothing), then renames into place. Whatever
// fails (the writer, a flush on a full disk or over a file size limit, an
// exception) removes the temporary file.
std::expected<void, std::string> atomic_write_with(
    const std::filesystem::path& path,
    const std::function<std::expected<void, std::string>(std::FILE*)>& writer);

// Removes the temporary files that interrupted saves of `path` left beside
// it (".<name>.<8 hex digits>.tmp"), those no running save owns: a save
// holds a lock on its temporary file until it is renamed or removed, in this
// process or any other. Gives how many were removed. Every atomic write of
// `path` does this first.
std::size_t remove_stale_temporaries(const std::filesystem::path& path);

// Reads a regular file of at most `max_bytes`. Errors: not found, not a
// regular file, too large, read failure.
std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path,
                                                                std::uint64_t max_bytes);
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       std::uint64_t max_bytes);

// A whole file in memory of its own, for readers of large files: read by
// several threads at once, without the zero-fill a vector makes first, and
// given back to the system part by part as the reader is done with each (so
// a file's bytes need not stay beside everything decoded from them).
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // Hands the whole pages inside `part` (a range of bytes()) back to the
    // system; they read as zeros afterwards.
    void release(std::span<const std::uint8_t> part) noexcept;

private:
    friend std::expected<FileBytes, std::string> read_file_bytes(const std::filesystem::path&, std::uint64_t);
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

// read_file into a FileBytes, with the same errors.
std::expected<FileBytes, std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace mesk::files
