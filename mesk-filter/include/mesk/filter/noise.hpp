#pragma once
// Noise filters: a grey coherent-noise pattern, fractal clouds and additive
// uniform noise.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::filter {

// {"seed", "scale", "reverse", "noise_type", "fractal_type", "fractal_octaves",
//  "fractal_lacunarity", "fractal_gain", "fractal_weighted_strength",
//  "fractal_ping_pong_strength", "domain_warp_type", "domain_warp_amplitude",
//  "cellular_distance_function", "cellular_return_type", "cellular_jitter"}:
// grey noise into R, G and B; alpha stays. An unknown noise type gives white
// noise from the thread's generator.
void noise_pattern(Image image, const nlohmann::json& params);

// {"scale": 1, "roughness": 0.5}: opaque grey fractal value noise with a fresh
// seed per call.
void clouds(Image image, const nlohmann::json& params);

// {"amount": 0.1}: uniform noise of amplitude amount x 255 per colour channel.
void add_noise(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
