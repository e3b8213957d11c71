// SVG import from arbitrary bytes, plain or gzip-compressed: a layer or an
// error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesk/io/svg_import.hpp"
#include "mesk/svg/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto doc = mesk::svg::parse(bytes);
    if (!doc) return 0;
    std::vector<mesk::protocol::VectorShape> shapes;
    mesk::io::collect_svg_shapes(doc->root, shapes);
    // The import makes a canvas of the size the file declares, within the
    // budget a picture gets: a small one here.
    auto layers = mesk::io::import_svg(bytes, 16ULL << 20);
    if (layers && (layers->size() != 1 || (*layers)[0].pixels.size() !=
                                              std::size_t{(*layers)[0].width} * (*layers)[0].height * 4))
        __builtin_trap();
    return 0;
}
