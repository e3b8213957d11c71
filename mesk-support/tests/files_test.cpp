/*
 * Exercises file saving, bounded reading and folder lookup against real files in scratch folders.
 * The save tests run a writer that succeeds, fails, throws or is stopped, then look at the
 * target's content and at the folder's listing, since a temporary file left behind is as much a
 * failure as a damaged target. The read tests compare the two readers with each other and with
 * what was written. The folder test changes the process environment step by step, so its checks
 * depend on their order.
 */
#include "mesk/support/files.hpp"
#include "mesk/support/known_folders.hpp"
#include "mesk/support/progress.hpp"
#include "save_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fmt/format.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Gives a test an empty folder of its own. The process id keeps test programs running side by side
// apart, and within one process the name must differ from test to test, because whatever is
// already there is deleted first.
fs::path scratch(const char* name) {
    auto p = fs::temp_directory_path() / fmt::format("mesk-support-{}-{}", name, ::getpid());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}
}  // namespace

TEST(Files, AtomicWriteReplacesAndFailedWriteKeepsOldFile) {
    auto dir = scratch("atomic");
    auto target = dir / "doc.bin";
    ASSERT_TRUE(mesk::files::atomic_write(target, std::string_view("first")));
    ASSERT_TRUE(mesk::files::atomic_write(target, std::string_view("second")));
    EXPECT_EQ(*mesk::files::read_text_file(target, 100), "second");
    // The writer has already put bytes in its file when it fails, so this shows that they go to a
    // temporary file and not to the target, and that the writer's own error text comes back
    // unchanged.
    auto failed = mesk::files::atomic_write_with(target, [](std::FILE* f) -> std::expected<void, std::string> {
        std::fputs("partial", f);
        return std::unexpected("encoder failed");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "encoder failed");
    EXPECT_EQ(*mesk::files::read_text_file(target, 100), "second");
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing parent folder is an error; the save does not create it.
    EXPECT_FALSE(mesk::files::atomic_write(dir / "missing" / "x", std::string_view("x")));
    fs::remove_all(dir);
}

TEST(Files, AStoppedSaveLeavesTheOldFileAndNoTemporaryFile) {
    auto dir = scratch("stopped");
    auto target = dir / "doc.bin";
    ASSERT_TRUE(mesk::files::atomic_write(target, std::string_view("old")));
    const std::vector<std::uint8_t> big(9u << 20, 7);  // written in pieces
    // Both rounds request the stop inside the writer, which still returns success, so the failure
    // must come from the save itself. The first round ends after half the data, the second writes
    // the other half after the request.
    for (bool stop_while_writing : {true, false}) {
        mesk::progress::Control control;
        mesk::progress::Scope scope(control);
        // Stopped between two pieces of the write, or after the writer is
        // done and before the rename.
        auto saved = mesk::files::atomic_write_with(target, [&](std::FILE* f) -> std::expected<void, std::string> {
            std::fwrite(big.data(), 1, big.size() / 2, f);
            control.request_stop();
            if (!stop_while_writing) std::fwrite(big.data(), 1, big.size() / 2, f);
            return {};
        });
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), mesk::progress::kStoppedText);
        // The first control stays stopped and its scope is still open. The write to other.bin
        // below can succeed only if the inner scope's control is the one consulted.
        mesk::progress::Control second;
        mesk::progress::Scope again(second);
        if (stop_while_writing) {
            // Here the stop is already requested before the save begins, and the target must still
            // keep its old content.
            second.request_stop();
            EXPECT_FALSE(mesk::files::atomic_write(target, big));
        } else {
            // A watched write that runs to the end reports all of it.
            ASSERT_TRUE(mesk::files::atomic_write(dir / "other.bin", big));
            EXPECT_DOUBLE_EQ(second.fraction(), 1.0);
            fs::remove(dir / "other.bin");
        }
        EXPECT_EQ(*mesk::files::read_text_file(target, 100), "old");
        // One entry is left, the target itself, so neither stopped save left a temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    fs::remove_all(dir);
}

namespace {
// The returned function owns a copy of the text, and the view is made from that copy at the time
// of the call, so the caller's string need not live on.
mesk::save_checks::SaveTo write_text(std::string text) {
    return [text](const fs::path& p) { return mesk::files::atomic_write(p, std::string_view(text)); };
}
}  // namespace

// A save killed while writing leaves its temporary file: the next save of
// that file removes it, and any other such file no running save owns. A
// running save holds a lock on its own; other names are left alone.
TEST(Files, TemporaryFilesOfInterruptedSavesAreRemovedByTheNextSave) {
    auto dir = scratch("stale");
    const auto target = dir / "doc.png";
    const auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    // The pattern for a leftover is a dot, the target's name, a dot, eight lowercase hexadecimal
    // digits and ".tmp".
    const char* stale[] = {".doc.png.0badf00d.tmp", ".doc.png.12345678.tmp"};
    // Each name misses the pattern in one way: seven digits, capital letters, another target, a
    // trailing character, no leading dot, and letters that are not hexadecimal.
    const char* kept[] = {".doc.png.1234567.tmp",   ".doc.png.0BADF00D.tmp", ".other.png.0badf00d.tmp",
                          ".doc.png.0badf00d.tmp~", "doc.png.0badf00d.tmp",  ".doc.png.zzzzzzzz.tmp"};
    for (const char* name : stale) touch(dir / name);
    for (const char* name : kept) touch(dir / name);
    // A save running meanwhile (here or in another process) holds its lock.
    const auto running = dir / ".doc.png.00c0ffee.tmp";
    touch(running);
    // An flock lock belongs to the open file description, so a second open of the same file
    // conflicts with it even inside this process. That lets the test play the part of another
    // running save.
    const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once instead of hanging if the lock cannot be had.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(mesk::files::atomic_write(target, std::string_view("saved")));
    for (const char* name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(running)) << "a running save's file stays";
    ::close(held);
    // Closing the descriptor dropped the lock, so the file now counts as a leftover. The count is
    // 1 because the save above already removed the two stale ones.
    EXPECT_EQ(mesk::files::remove_stale_temporaries(target), 1u);
    EXPECT_FALSE(fs::exists(running));
    EXPECT_EQ(*mesk::files::read_text_file(target, 100), "saved");
    // A save's own temporary file is locked while the writer runs.
    auto own = mesk::files::atomic_write_with(target, [&](std::FILE*) -> std::expected<void, std::string> {
        // The target's own temporary file exists at this point and matches the pattern, so a count
        // of 0 means its lock protected it. A failure is returned as the writer's error and shows
        // up in the check below.
        if (mesk::files::remove_stale_temporaries(target) != 0) return std::unexpected("removed a running save's file");
        return {};
    });
    EXPECT_TRUE(own) << own.error();
}

TEST(Files, AtomicWriteKeepsModeOwnerAndLinks) {
    mesk::save_checks::expect_save_keeps_mode_and_links(write_text("new"), "doc.txt");
    // 200000 bytes are well over the check's limit of 64 KiB, which is 65536, so the write has to
    // fail part of the way.
    mesk::save_checks::expect_save_fails_cleanly_over_size_limit(write_text(std::string(200000, 'x')), "big.txt");

    auto dir = scratch("identity");
    // A new file takes the usual mode, not the temporary file's private one.
    const mode_t mask = ::umask(022);
    // With a mask of 022 the usual 0666 becomes the 0644 expected below. The mask belongs to the
    // whole process, so it is fixed for this save and then put back.
    ASSERT_TRUE(mesk::files::atomic_write(dir / "new.txt", std::string_view("x")));
    ::umask(mask);
    EXPECT_EQ(mesk::save_checks::mode_of(dir / "new.txt"), 0644u);
    // A dangling link is written through: the file appears where it points.
    fs::create_symlink("made-later.txt", dir / "dangling");
    // The link's target is relative and must be resolved against the link's folder, not the
    // working directory.
    ASSERT_TRUE(mesk::files::atomic_write(dir / "dangling", std::string_view("late")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling")));
    EXPECT_EQ(*mesk::files::read_text_file(dir / "made-later.txt", 100), "late");
    // A loop of links is refused, not replaced by a file.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    auto looped = mesk::files::atomic_write(dir / "loop-a", std::string_view("x"));
    ASSERT_FALSE(looped);
    EXPECT_NE(looped.error().find("Too many levels of symbolic links"), std::string::npos) << looped.error();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "loop-a")));
    // A writer that throws leaves no temporary file behind.
    EXPECT_THROW((void)mesk::files::atomic_write_with(dir / "new.txt",
                                                      [](std::FILE*) -> std::expected<void, std::string> {
                                                          // The exception has to reach the caller as it is,
                                                          // after the temporary file is cleared away; the
                                                          // listing below would show a leftover.
                                                          throw std::runtime_error("boom");
                                                      }),
                 std::runtime_error);
    EXPECT_EQ(*mesk::files::read_text_file(dir / "new.txt", 100), "x");
    EXPECT_EQ(mesk::save_checks::folder_names(dir),
              (std::set<std::string>{"new.txt", "dangling", "made-later.txt", "loop-a", "loop-b"}));
    // Giving a file to another user takes privileges, so this part runs for root alone.
    if (::geteuid() == 0) {
        // Where the user may, the replaced file keeps its owner and group.
        ASSERT_EQ(::chown((dir / "new.txt").c_str(), 65534, 65534), 0);
        // A save by rename makes a new file owned by root, so the old owner and group must be
        // carried over explicitly.
        ASSERT_TRUE(mesk::files::atomic_write(dir / "new.txt", std::string_view("y")));
        struct stat st {};
        ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    fs::remove_all(dir);
}

TEST(Files, BoundedReads) {
    auto dir = scratch("read");
    ASSERT_TRUE(mesk::files::atomic_write(dir / "a", std::string(1000, 'x')));
    ASSERT_TRUE(mesk::files::atomic_write(dir / "empty", std::string()));
    // The limit is inclusive: 1000 bytes fit a limit of 1000 but not 999. A size of 0 stands for
    // the empty file and for the error rows, so reading "a" under 999 after all would give 1000
    // and miss it.
    const struct {
        fs::path path;
        std::uint64_t limit;
        std::size_t size;  // or an error
    } cases[] = {{dir / "a", 1000, 1000}, {dir / "empty", 10, 0}, {dir / "a", 999, 0}, {dir / "nope", 10, 0}, {dir, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " " + std::to_string(c.limit));
        const auto v = mesk::files::read_file(c.path, c.limit);
        const auto b = mesk::files::read_file_bytes(c.path, c.limit);
        // The two readers must agree on success, on the error text and on the bytes.
        ASSERT_EQ(v.has_value(), b.has_value());
        if (!v) {
            EXPECT_EQ(v.error(), b.error());
            continue;
        }
        EXPECT_EQ(v->size(), c.size);
        EXPECT_TRUE(std::ranges::equal(*v, b->bytes()));
    }
    fs::remove_all(dir);
}

TEST(Files, FileBytesReadInBlocksAndGivenBackByWholePages) {
    auto dir = scratch("blocks");
    // Several of the reader's blocks and a ragged end.
    std::string content((std::size_t{9} << 20) + 4321, '\0');
    // With i * 7 alone the bytes would repeat every 256, and a block read twice or put in the
    // wrong place could pass. The second term shifts the pattern every 4099 bytes, out of step
    // with any power of two.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4099);
    ASSERT_TRUE(mesk::files::atomic_write(dir / "big", content));
    // The limit is exactly the file's size, which must still be accepted.
    auto read = mesk::files::read_file_bytes(dir / "big", content.size());
    ASSERT_TRUE(read) << read.error();
    const auto bytes = read->bytes();
    ASSERT_TRUE(std::ranges::equal(bytes, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())));

    // Only the pages wholly inside the part read as zeros afterwards.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGE_SIZE));
    // With pages of 4096 bytes the part covers 4097 up to 16385. It misses the first byte of page
    // 1 and takes one byte of page 4, so pages 2 and 3, bytes 8192 to 16383, are the ones wholly
    // inside.
    const auto part = bytes.subspan(page + 1, 3 * page);
    read->release(part);
    // The span is read again after the release, so the memory must stay mapped and the bytes
    // around the two pages must be untouched.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool gone = i >= 2 * page && i < 4 * page;
        ASSERT_EQ(bytes[i], gone ? 0 : static_cast<std::uint8_t>(content[i])) << i;
    }
    fs::remove_all(dir);
}

TEST(KnownFolders, MappedFromEnvironment) {
    using mesk::known_folders::Folder;
    auto dir = scratch("kf");
    // Points the lookups at the scratch folder; the variables cleared next would otherwise
    // override the defaults under HOME.
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(*mesk::known_folders::get(Folder::RoamingAppData), dir / ".config");
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / ".local" / "share");
    EXPECT_EQ(*mesk::known_folders::get(Folder::Pictures), dir / "Pictures");
    fs::create_directories(dir / ".config");
    // Pictures was already looked up once above, so the next lookup passes only if the file is
    // read afresh. The literal $HOME in it has to be expanded.
    ASSERT_TRUE(mesk::files::atomic_write(dir / ".config" / "user-dirs.dirs",
                                          std::string_view("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")));
    EXPECT_EQ(*mesk::known_folders::get(Folder::Pictures), dir / "Bilder");
    EXPECT_EQ(*mesk::known_folders::get(Folder::Profile), dir);
    // The file has no entry for Videos, so the default name under HOME applies.
    EXPECT_EQ(*mesk::known_folders::get(Folder::Videos), dir / "Videos");
    setenv("XDG_VIDEOS_DIR", (dir / "Filme").c_str(), 1);
    EXPECT_EQ(*mesk::known_folders::get(Folder::Videos), dir / "Filme");
    unsetenv("XDG_VIDEOS_DIR");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / "data");
    // A relative path in this variable is ignored and the default under HOME is used again.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / ".local" / "share");
    // Without HOME and XDG_DATA_HOME there is nothing to build a path from, so the result is empty
    // rather than a guess.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(mesk::known_folders::get(Folder::LocalAppData).has_value());
    EXPECT_FALSE(mesk::known_folders::get(Folder::Profile).has_value());
    fs::remove_all(dir);
}
