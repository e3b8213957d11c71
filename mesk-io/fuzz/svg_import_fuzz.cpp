// SVG import from arbitrary bytes, plain or gzip-compressed: a layer or an
// error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_budget.hpp"
#include "mesk/io/svg_import.hpp"
#include "mesk/svg/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto doc = mesk::svg::parse(bytes);
    if (!doc) return 0;
    std::vector<mesk::protocol::VectorShape> shapes;
    mesk::io::collect_svg_shapes(doc->root, shapes);
    // The import books a canvas of the size the file declares, within the
    // budget a picture gets (fuzz_budget.hpp), and leaves making it to the
    // drawing.
    auto layers = mesk::io::import_svg(bytes, mesk::fuzz::picture_budget());
    if (layers && (layers->size() != 1 || !(*layers)[0].pixels.empty() ||
                   std::uint64_t{(*layers)[0].width} * (*layers)[0].height * 4 > mesk::fuzz::picture_budget()))
        __builtin_trap();
    return 0;
}
