#pragma once
// Checks every save path shares: a save keeps the replaced file's mode, writes
// through a symbolic link to its target, and under a file size limit fails
// with the system's reason, keeps the old file and leaves no temporary file.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mesk::save_checks {

using SaveTo = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

inline std::filesystem::path save_scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mesk-save-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void put_file(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> folder_names(const std::filesystem::path& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

inline mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Saves over a private (0600) file, then through a relative symbolic link to a
// 0640 file: both keep their mode, the link stays a link, nothing else appears.
inline void expect_save_keeps_mode_and_links(const SaveTo& save, const std::string& file_name) {
    const auto dir = save_scratch("mode");
    const auto private_file = dir / file_name;
    put_file(private_file, "old", 0600);
    auto saved = save(private_file);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(mode_of(private_file), 0600u) << file_name;
    EXPECT_NE(file_text(private_file), "old");

    const auto real = dir / ("real-" + file_name);
    const auto link = dir / ("link-" + file_name);
    put_file(real, "old", 0640);
    std::filesystem::create_symlink(real.filename(), link);
    saved = save(link);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link))) << file_name;
    EXPECT_EQ(mode_of(real), 0640u) << file_name;
    // The target got the new file (its bytes may name the link: a KRA names
    // its document after the file).
    EXPECT_NE(file_text(real), "old") << file_name;
    EXPECT_FALSE(file_text(real).empty()) << file_name;
    EXPECT_EQ(folder_names(dir), (std::set<std::string>{file_name, real.filename(), link.filename()}));
    std::filesystem::remove_all(dir);
}

// Saves under a 64 KiB file size limit (with SIGXFSZ ignored, as the
// application does): the save must need more than that.
inline void expect_save_fails_cleanly_over_size_limit(const SaveTo& save, const std::string& file_name) {
    const auto dir = save_scratch("limit");
    const auto target = dir / file_name;
    put_file(target, "old", 0644);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto saved = save(target);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(saved) << file_name;
    EXPECT_NE(saved.error().find("File too large"), std::string::npos) << saved.error();
    EXPECT_EQ(file_text(target), "old") << file_name;
    EXPECT_EQ(folder_names(dir), std::set<std::string>{file_name}) << file_name;
    std::filesystem::remove_all(dir);
}

}  // namespace mesk::save_checks
