// Every test of this program runs with HOME and the XDG folders in a scratch
// folder, whether or not it makes its engines through the fixture: an engine
// seeds its custom shapes folder on creation.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace {

class ScratchHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { (void)mesk::engine_api::testing::scratch_home(); }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new ScratchHomeEnvironment);

}  // namespace
