#pragma once
// Engines for the tests, made with the home and data folders pointed at a
// scratch folder so that no test touches the real home.

#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"

namespace mesk::engine_api::testing {

// A fresh scratch folder per process, made the home and data folders, and
// removed when the process ends.
inline const std::filesystem::path& scratch_home() {
    struct Scratch {
        std::filesystem::path dir;
        Scratch() {
            std::string tmpl = (std::filesystem::temp_directory_path() / "mesk-engine-test-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
            dir = tmpl;
            ::setenv("HOME", dir.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

inline Engine make_engine(std::uint32_t w = 8, std::uint32_t h = 8, bool transparent = true) {
    scratch_home();
    auto e = Engine::create("Test", w, h, transparent);
    EXPECT_TRUE(e.has_value());
    return std::move(*e);
}

inline Bytes solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

inline void put_pixel(Bytes& px, std::uint32_t w, std::uint32_t x, std::uint32_t y, std::uint32_t rgba) {
    const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
    for (int c = 0; c < 4; ++c) px[o + c] = static_cast<std::uint8_t>(rgba >> (8 * c));
}

inline std::uint32_t pixel_at(const Bytes& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
    return px[o] | (px[o + 1] << 8) | (px[o + 2] << 16) | (static_cast<std::uint32_t>(px[o + 3]) << 24);
}

// The reference picture: the full layer-tree composite of the document.
inline Bytes reference(const Engine& e) {
    return composite::composite_layers_parallel(e.document.layers, e.document.width, e.document.height);
}

// Renders what is dirty and checks that the engine's canvas buffer, kept up
// to date rectangle by rectangle, equals a full composite.
inline ::testing::AssertionResult canvas_matches(Engine& e) {
    e.render_composite_region();
    if (!EngineInternals::composite_buffer(e)) return ::testing::AssertionFailure() << "no composite buffer";
    const Bytes want = reference(e);
    if (*EngineInternals::composite_buffer(e) == want) return ::testing::AssertionSuccess();
    for (std::size_t i = 0; i < want.size(); i += 4)
        if (std::memcmp(EngineInternals::composite_buffer(e)->data() + i, want.data() + i, 4) != 0) {
            const auto x = (i / 4) % e.document.width, y = (i / 4) / e.document.width;
            return ::testing::AssertionFailure() << "canvas differs at (" << x << ", " << y << "): got " << std::hex
                                                 << pixel_at(*EngineInternals::composite_buffer(e), e.document.width, x, y) << " want "
                                                 << pixel_at(want, e.document.width, x, y);
        }
    return ::testing::AssertionFailure() << "buffer sizes differ";
}

}  // namespace mesk::engine_api::testing
