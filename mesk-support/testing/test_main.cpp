// The entry point of every unit-test program. It sets the environment the
// component asked for (MESK_TEST_ENVIRONMENT, "NAME=value|NAME=value") before
// any test runs, so settings such as the Qt platform are in place before the
// first object reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#ifndef MESK_TEST_ENVIRONMENT
#define MESK_TEST_ENVIRONMENT ""
#endif

int main(int argc, char** argv) {
    std::string_view env = MESK_TEST_ENVIRONMENT;
    while (!env.empty()) {
        const auto semi = env.find('|');
        const std::string item(env.substr(0, semi));
        env = semi == std::string_view::npos ? std::string_view() : env.substr(semi + 1);
        const auto eq = item.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        ::setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
