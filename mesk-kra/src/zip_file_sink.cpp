#include "zip_file_sink.hpp"

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

namespace mesk::kra {

namespace {

// libzip hands over a few KiB at a time: they are gathered here and written
// a MiB at a time, one system call of many instead of one of each.
constexpr std::size_t kGather = std::size_t{1} << 20;

struct Sink {
    std::FILE* file;
    zip_error_t error;
    std::vector<std::uint8_t> pending;
};

zip_int64_t fail(Sink& s, int zip_code, int system_code) {
    zip_error_set(&s.error, zip_code, system_code);
    return -1;
}

// Writes what was gathered; false with errno set on failure.
bool flush(Sink& s) {
    if (s.pending.empty()) return true;
    const bool ok = std::fwrite(s.pending.data(), 1, s.pending.size(), s.file) == s.pending.size();
    s.pending.clear();
    return ok;
}

zip_int64_t callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto& s = *static_cast<Sink*>(user);
    switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                                  ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                                  ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
        // There is no old archive to read: the file is always written anew.
        case ZIP_SOURCE_STAT: return fail(s, ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL: return 0;
        case ZIP_SOURCE_READ: return fail(s, ZIP_ER_OPNOTSUPP, 0);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error, data, len);
        case ZIP_SOURCE_BEGIN_WRITE:
            s.pending.clear();
            if (std::fseek(s.file, 0, SEEK_SET) != 0) return fail(s, ZIP_ER_SEEK, errno);
            return 0;
        case ZIP_SOURCE_WRITE:
            if (s.pending.size() + len > kGather && !flush(s)) return fail(s, ZIP_ER_WRITE, errno);
            if (len >= kGather) {
                if (std::fwrite(data, 1, len, s.file) != len) return fail(s, ZIP_ER_WRITE, errno);
            } else if (len > 0) {
                try {
                    if (s.pending.capacity() < kGather) s.pending.reserve(kGather);
                } catch (const std::bad_alloc&) {
                    return fail(s, ZIP_ER_MEMORY, 0);
                }
                const auto* bytes = static_cast<const std::uint8_t*>(data);
                s.pending.insert(s.pending.end(), bytes, bytes + len);  // within the capacity reserved
            }
            return static_cast<zip_int64_t>(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &s.error);
            if (!args) return -1;
            if (!flush(s)) return fail(s, ZIP_ER_WRITE, errno);
            if (::fseeko(s.file, static_cast<off_t>(args->offset), args->whence) != 0)
                return fail(s, ZIP_ER_SEEK, errno);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t at = ::ftello(s.file);
            if (at < 0) return fail(s, ZIP_ER_TELL, errno);
            return at + static_cast<off_t>(s.pending.size());
        }
        // The caller flushes, syncs and renames; a failed archive is its to delete.
        case ZIP_SOURCE_COMMIT_WRITE:
            if (!flush(s) || std::fflush(s.file) != 0) return fail(s, ZIP_ER_WRITE, errno);
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE: s.pending.clear(); return 0;
        case ZIP_SOURCE_REMOVE: return 0;
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s.error);
            delete &s;  // what is still gathered belongs to an archive given up
            return 0;
        default: return fail(s, ZIP_ER_OPNOTSUPP, 0);
    }
}

}  // namespace

zip_source_t* zip_file_sink(std::FILE* file, zip_error_t* error) {
    auto* sink = new (std::nothrow) Sink{file, {}, {}};
    if (!sink) {
        zip_error_set(error, ZIP_ER_MEMORY, 0);
        return nullptr;
    }
    zip_error_init(&sink->error);
    zip_source_t* src = zip_source_function_create(callback, sink, error);
    if (!src) {
        zip_error_fini(&sink->error);
        delete sink;
    }
    return src;
}

}  // namespace mesk::kra
