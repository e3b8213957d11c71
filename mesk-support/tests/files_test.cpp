#include "mesk/support/files.hpp"
#include "mesk/support/known_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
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
    auto failed = mesk::files::atomic_write_with(target, [](std::FILE* f) -> std::expected<void, std::string> {
        std::fputs("partial", f);
        return std::unexpected("encoder failed");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "encoder failed");
    EXPECT_EQ(*mesk::files::read_text_file(target, 100), "second");
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(mesk::files::atomic_write(dir / "missing" / "x", std::string_view("x")));
    fs::remove_all(dir);
}

TEST(Files, BoundedReads) {
    auto dir = scratch("read");
    ASSERT_TRUE(mesk::files::atomic_write(dir / "a", std::string(1000, 'x')));
    EXPECT_TRUE(mesk::files::read_file(dir / "a", 1000));
    EXPECT_FALSE(mesk::files::read_file(dir / "a", 999));
    EXPECT_FALSE(mesk::files::read_file(dir / "nope", 10));
    EXPECT_FALSE(mesk::files::read_file(dir, 10));  // a folder
    fs::remove_all(dir);
}

TEST(KnownFolders, MappedFromEnvironment) {
    using mesk::known_folders::Folder;
    auto dir = scratch("kf");
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(*mesk::known_folders::get(Folder::RoamingAppData), dir / ".config");
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / ".local" / "share");
    EXPECT_EQ(*mesk::known_folders::get(Folder::Pictures), dir / "Pictures");
    fs::create_directories(dir / ".config");
    ASSERT_TRUE(mesk::files::atomic_write(dir / ".config" / "user-dirs.dirs",
                                          std::string_view("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")));
    EXPECT_EQ(*mesk::known_folders::get(Folder::Pictures), dir / "Bilder");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / "data");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(*mesk::known_folders::get(Folder::LocalAppData), dir / ".local" / "share");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(mesk::known_folders::get(Folder::LocalAppData).has_value());
    fs::remove_all(dir);
}
