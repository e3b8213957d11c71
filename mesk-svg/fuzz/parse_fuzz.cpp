// Any bytes must give a document or an error text, never a crash.
#include <cstdint>
#include <span>

#include "mesk/svg/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = mesk::svg::parse(std::span(data, size));
    (void)doc;
    return 0;
}
