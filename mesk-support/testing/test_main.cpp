// The entry point of every unit-test program. It sets the environment the
// component asked for (mesk_test_environment, "NAME=value|NAME=value", which
// mesk_test_main in cmake/mesk.cmake writes for each program) before
// any test runs, so settings such as the Qt platform are in place before the
// first object reads them. "%p" in a value becomes the process id: CTest runs
// tests side by side, and each process then gets folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>
#include <string_view>
#include <unistd.h>

extern const char* const mesk_test_environment;

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> per_process;  // removed when the tests end
    std::string_view env = mesk_test_environment;
    while (!env.empty()) {
        const auto semi = env.find('|');
        const std::string item(env.substr(0, semi));
        env = semi == std::string_view::npos ? std::string_view() : env.substr(semi + 1);
        const auto eq = item.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string value = item.substr(eq + 1);
        if (const auto at = value.find("%p"); at != std::string::npos) {
            const auto end = value.find('/', at);
            std::string dir = value.substr(0, end);
            dir.replace(at, 2, std::to_string(::getpid()));
            per_process.emplace_back(dir);
        }
        for (auto at = value.find("%p"); at != std::string::npos; at = value.find("%p", at))
            value.replace(at, 2, std::to_string(::getpid()));
        ::setenv(item.substr(0, eq).c_str(), value.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (const auto& dir : per_process) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return result;
}
