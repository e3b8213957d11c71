#pragma once
// The end of a refusal for want of memory, as this process words it: the
// room an open had and the process's budget for all documents, which depends
// on the machine the tests run on.

#include "mesk/support/memory.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace mesk::testing {

// "{left} of the {budget} memory budget is free".
inline std::string budget_free(std::string_view left) {
    return fmt::format("{} of the {} memory budget is free", left,
                       memory::size_text(memory::Account::process().limit()));
}

}  // namespace mesk::testing
