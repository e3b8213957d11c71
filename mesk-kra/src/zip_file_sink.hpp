#pragma once
// A libzip source that writes a new archive into an open FILE*, so an archive
// can be saved through files::atomic_write_with like every other file (libzip's
// own file sink writes its own temporary file, which neither keeps the old
// file's mode nor follows a symbolic link).

#include <cstdio>

#include <zip.h>

namespace mesk::kra {

// A writable source for zip_open_from_source(..., ZIP_CREATE | ZIP_TRUNCATE):
// it reports no existing archive and writes everything to `file`, which must
// stay open until the archive is closed or discarded. Null on failure.
zip_source_t* zip_file_sink(std::FILE* file, zip_error_t* error);

}  // namespace mesk::kra
