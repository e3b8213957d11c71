// Any bytes read as a descriptor, with and without class name, end inside the
// buffer within the work budget.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mesk/fx/descriptor.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool named : {true, false}) {
        mesk::fx::DescriptorBudget budget;
        const auto desc = mesk::fx::read_descriptor(bytes, 0, named, budget);
        if (desc && desc->end > size) std::abort();
    }
    return 0;
}
