#pragma once
// A 2-D coherent-noise generator: gradient, simplex, value and cellular noise
// with fractal sums and domain warping. Deterministic for a given seed and
// settings; every output is nominally in -1..1.

#include <cstdint>

namespace mesk::filter::detail {

enum class NoiseType { OpenSimplex2, OpenSimplex2S, Cellular, Perlin, ValueCubic, Value };
enum class FractalType { None, FBm, Ridged, PingPong, DomainWarpProgressive, DomainWarpIndependent };
enum class CellularDistance { Euclidean, EuclideanSq, Manhattan, Hybrid, Chebyshev };
enum class CellularReturn { CellValue, Distance, Distance2, Distance2Add, Distance2Sub, Distance2Mul, Distance2Div };
enum class WarpType { OpenSimplex2, OpenSimplex2Reduced, BasicGrid };

// Octave counts above this add nothing a byte can show (the 2^-32 weights are
// below any rounding step) and only cost time.
inline constexpr int kMaxNoiseOctaves = 32;

struct NoiseSettings {
    std::int32_t seed = 0;
    float frequency = 0.01f;
    NoiseType type = NoiseType::Perlin;
    FractalType fractal = FractalType::None;
    int octaves = 3;
    float lacunarity = 2.0f;
    float gain = 0.5f;
    float weighted_strength = 0.0f;
    float ping_pong_strength = 2.0f;
    CellularDistance cellular_distance = CellularDistance::Euclidean;
    CellularReturn cellular_return = CellularReturn::Distance;
    float cellular_jitter = 1.0f;
    WarpType warp = WarpType::OpenSimplex2;
    float warp_amplitude = 30.0f;
};

class CoherentNoise {
public:
    explicit CoherentNoise(const NoiseSettings& s);

    // The noise at (x, y), with the fractal sum when one is set.
    float noise(float x, float y) const;

    // Moves (x, y) by the domain warp; with a domain-warp fractal type the
    // warp is summed over the octaves.
    void warp(float& x, float& y) const;

private:
    float single(std::int32_t seed, float x, float y) const;
    void single_warp(std::int32_t seed, float amp, float freq, float x, float y, float& ox, float& oy) const;

    NoiseSettings s_;
    int octaves_;
    float bounding_;  // 1 / the sum of the octave amplitudes
};

}  // namespace mesk::filter::detail
