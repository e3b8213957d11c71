/*
 * Computes 2-D procedural noise by hashing integer lattice points with a seed, so a point's value
 * needs no state beyond the settings and one table of gradient directions. noise() scales the
 * point by the frequency and either calls single() once or sums it over octaves; warp() moves a
 * point by offsets collected from single_warp(). Both end in the same lattice helpers, which take
 * coordinates already multiplied by the axis constants and rely on 32-bit wrap-around. The
 * constructor settles the octave count and the amplitude normaliser that the octave loops read.
 */
#include "coherent_noise.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::filter::detail {

namespace {

// Both constants are odd, so multiplying by them modulo 2^32 maps different coordinates on an axis
// to different products. Moving one cell along an axis is then a single wrapping addition of the
// constant.
constexpr std::int32_t kPrimeX = 501125321;
constexpr std::int32_t kPrimeY = 1136930381;

// Signed overflow is undefined, so the sum is taken unsigned, where it wraps modulo 2^32:
// INT32_MAX plus 1 comes out as INT32_MIN.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Hash of a lattice point; xp and yp are the coordinates premultiplied by the primes.
std::int32_t hash(std::int32_t seed, std::int32_t xp, std::int32_t yp) {
    std::uint32_t h = static_cast<std::uint32_t>(seed ^ xp ^ yp);
    h *= 0x27d4eb2dU;
    return static_cast<std::int32_t>(h);
}

float lattice_value(std::int32_t seed, std::int32_t xp, std::int32_t yp) {
    std::uint32_t h = static_cast<std::uint32_t>(hash(seed, xp, yp));
    h *= h;
    h ^= h << 19;
    return static_cast<float>(static_cast<std::int32_t>(h)) * (1.0f / 2147483648.0f);
}

// 24 unit gradients spread evenly around the circle.
struct Gradients {
    float v[48];
    Gradients() {
        for (int i = 0; i < 24; ++i) {
            const double a = (i + 0.5) * 6.283185307179586 / 24.0;
            v[2 * i] = static_cast<float>(std::cos(a));
            v[2 * i + 1] = static_cast<float>(std::sin(a));
        }
    }
};
const Gradients kGrad;

float grad_dot(std::int32_t seed, std::int32_t xp, std::int32_t yp, float dx, float dy) {
    std::uint32_t h = static_cast<std::uint32_t>(hash(seed, xp, yp));
    // The multiplication in hash carries low bits upwards only, so the high bits are folded down
    // before the remainder is taken. Doubling gives an even index from 0 to 46.
    h ^= h >> 15;
    const std::uint32_t i = (h % 24u) * 2u;
    return dx * kGrad.v[i] + dy * kGrad.v[i + 1];
}

void grad_vec(std::int32_t seed, std::int32_t xp, std::int32_t yp, float& gx, float& gy) {
    std::uint32_t h = static_cast<std::uint32_t>(hash(seed, xp, yp));
    h ^= h >> 15;
    const std::uint32_t i = (h % 24u) * 2u;
    gx = kGrad.v[i];
    gy = kGrad.v[i + 1];
}

// The cast truncates towards zero, so a negative value with a fraction needs one more taken off:
// -1.25 becomes -1, then -2, while -2.0 stays. NaN and values beyond the int32 range are answered
// before the cast, which would be undefined for them.
std::int32_t fast_floor(float f) {
    if (!(f == f)) return 0;
    if (f <= -2147483648.0f) return INT32_MIN;
    if (f >= 2147483647.0f) return INT32_MAX;
    return f >= 0 ? static_cast<std::int32_t>(f) : static_cast<std::int32_t>(f) - (static_cast<float>(static_cast<std::int32_t>(f)) != f);
}

float lerp(float a, float b, float t) { return a + t * (b - a); }
// Both fades have zero slope at 0 and 1, which hides the seams between cells; quintic also has
// zero curvature there. At t = 0.25 hermite gives 0.15625 and quintic about 0.1035.
float hermite(float t) { return t * t * (3 - 2 * t); }
float quintic(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
// Passes through b at t = 0 and c at t = 1; a and d only set the end slopes, c - a and d - b, so
// neighbouring cells join smoothly.
float cubic_lerp(float a, float b, float c, float d, float t) {
    const float p = (d - c) - (a - b);
    return t * t * t * p + t * t * ((a - b) - p) + t * (c - a) + b;
}
float ping_pong(float t) {
    t -= static_cast<float>(static_cast<std::int64_t>(t * 0.5f)) * 2;
    return t < 1 ? t : 2 - t;
}

float perlin(std::int32_t seed, float x, float y) {
    const std::int32_t x0 = fast_floor(x), y0 = fast_floor(y);
    const float xd0 = x - static_cast<float>(x0), yd0 = y - static_cast<float>(y0);
    const float xd1 = xd0 - 1, yd1 = yd0 - 1;
    const float xs = quintic(xd0), ys = quintic(yd0);
    const std::int32_t xp0 = wrap_mul(x0, kPrimeX), yp0 = wrap_mul(y0, kPrimeY);
    const std::int32_t xp1 = wrap_add(xp0, kPrimeX), yp1 = wrap_add(yp0, kPrimeY);
    const float a = lerp(grad_dot(seed, xp0, yp0, xd0, yd0), grad_dot(seed, xp1, yp0, xd1, yd0), xs);
    const float b = lerp(grad_dot(seed, xp0, yp1, xd0, yd1), grad_dot(seed, xp1, yp1, xd1, yd1), xs);
    return lerp(a, b, ys) * 1.4142135f;
}

float value(std::int32_t seed, float x, float y) {
    const std::int32_t x0 = fast_floor(x), y0 = fast_floor(y);
    const float xs = hermite(x - static_cast<float>(x0)), ys = hermite(y - static_cast<float>(y0));
    const std::int32_t xp0 = wrap_mul(x0, kPrimeX), yp0 = wrap_mul(y0, kPrimeY);
    const std::int32_t xp1 = wrap_add(xp0, kPrimeX), yp1 = wrap_add(yp0, kPrimeY);
    const float a = lerp(lattice_value(seed, xp0, yp0), lattice_value(seed, xp1, yp0), xs);
    const float b = lerp(lattice_value(seed, xp0, yp1), lattice_value(seed, xp1, yp1), xs);
    return lerp(a, b, ys);
}

float value_cubic(std::int32_t seed, float x, float y) {
    // The 4 by 4 block runs from one point before the base corner to two points after it. Four
    // passes along x feed one along y, so the 1.5 bound applies twice, which is the 2.25 divided
    // out at the end.
    const std::int32_t x1 = fast_floor(x), y1 = fast_floor(y);
    const float xs = x - static_cast<float>(x1), ys = y - static_cast<float>(y1);
    const std::int32_t xp1 = wrap_mul(x1, kPrimeX), yp1 = wrap_mul(y1, kPrimeY);
    std::int32_t xp[4] = {wrap_add(xp1, -kPrimeX), xp1, wrap_add(xp1, kPrimeX), wrap_mul(wrap_add(x1, 2), kPrimeX)};
    std::int32_t yp[4] = {wrap_mul(wrap_add(y1, -1), kPrimeY), yp1, wrap_mul(wrap_add(y1, 1), kPrimeY), wrap_mul(wrap_add(y1, 2), kPrimeY)};
    float rows[4];
    for (int j = 0; j < 4; ++j)
        rows[j] = cubic_lerp(lattice_value(seed, xp[0], yp[j]), lattice_value(seed, xp[1], yp[j]),
                             lattice_value(seed, xp[2], yp[j]), lattice_value(seed, xp[3], yp[j]), xs);
    // A Catmull-Rom pass overshoots by at most 1.5 per axis.
    return std::clamp(cubic_lerp(rows[0], rows[1], rows[2], rows[3], ys) * (1.0f / 2.25f), -1.0f, 1.0f);
}

// Simplex noise on the skewed triangular lattice. radius2 is the squared
// reach of each lattice point: 0.5 touches the three corners of the
// containing triangle, 2/3 the four points of the rhombus around it, which
// gives the smoother variant.
float simplex(std::int32_t seed, float x, float y, float radius2, float scale) {
    constexpr float F2 = 0.36602540378f;  // (sqrt(3) - 1) / 2
    constexpr float G2 = 0.2113248654f;   // (3 - sqrt(3)) / 6
    // Skewing turns the triangular lattice into a square one, so flooring finds the base corner of
    // the rhombus; subtracting t takes that corner back to the plane. The sum i + j is formed in
    // 64 bits because both may sit at the int32 limits.
    const float s = (x + y) * F2;
    const std::int32_t i = fast_floor(x + s), j = fast_floor(y + s);
    const float t = static_cast<float>(static_cast<std::int64_t>(i) + j) * G2;
    const float x0 = x - (static_cast<float>(i) - t), y0 = y - (static_cast<float>(j) - t);
    const std::int32_t ip = wrap_mul(i, kPrimeX), jp = wrap_mul(j, kPrimeY);
    float sum = 0;
    auto contrib = [&](std::int32_t di, std::int32_t dj) {
        const float dx = x0 - static_cast<float>(di) + static_cast<float>(di + dj) * G2;
        const float dy = y0 - static_cast<float>(dj) + static_cast<float>(di + dj) * G2;
        // The weight falls to zero at the lattice point's reach and is raised to the fourth power,
        // so a point drops out without a visible edge.
        float a = radius2 - dx * dx - dy * dy;
        if (a <= 0) return;
        a *= a;
        sum += a * a * grad_dot(seed, wrap_add(ip, di ? kPrimeX : 0), wrap_add(jp, dj ? kPrimeY : 0), dx, dy);
    };
    contrib(0, 0);
    contrib(1, 1);
    if (radius2 > 0.5f) {
        contrib(1, 0);
        contrib(0, 1);
    } else if (x0 > y0) {
        contrib(1, 0);
    } else {
        contrib(0, 1);
    }
    return std::clamp(sum * scale, -1.0f, 1.0f);
}

}  // namespace

CoherentNoise::CoherentNoise(const NoiseSettings& s) : s_(s) {
    octaves_ = std::clamp(s.octaves, 1, kMaxNoiseOctaves);
    // Sums the amplitudes 1, |gain|, |gain|^2 and so on: three octaves at gain 0.5 give 1.75, so
    // bounding_ is about 0.571. The absolute value stops alternating signs from cancelling, and
    // the test below turns a NaN total into a factor of 1.
    float amp = std::fabs(s.gain), total = 1.0f;
    for (int i = 1; i < octaves_; ++i) {
        total += amp;
        amp *= std::fabs(s.gain);
    }
    bounding_ = total > 0 ? 1.0f / total : 1.0f;
}

float CoherentNoise::single(std::int32_t seed, float x, float y) const {
    switch (s_.type) {
    case NoiseType::OpenSimplex2: return simplex(seed, x, y, 0.5f, 70.0f);
    case NoiseType::OpenSimplex2S: return simplex(seed, x, y, 0.6666667f, 16.0f);
    case NoiseType::Perlin: return perlin(seed, x, y);
    case NoiseType::Value: return value(seed, x, y);
    case NoiseType::ValueCubic: return value_cubic(seed, x, y);
    case NoiseType::Cellular: break;
    }
    // Cellular noise: each lattice point owns one feature point, pushed by up to 0.437 of a cell
    // at jitter 1. The nearest lattice point and its eight neighbours are searched.
    const std::int32_t cx = fast_floor(x + 0.5f), cy = fast_floor(y + 0.5f);
    const float jitter = 0.43701595f * s_.cellular_jitter;
    float d0 = 1e30f, d1 = 1e30f;
    std::int32_t closest = 0;
    for (std::int32_t oy = -1; oy <= 1; ++oy) {
        for (std::int32_t ox = -1; ox <= 1; ++ox) {
            const std::int32_t gx = wrap_add(cx, ox), gy = wrap_add(cy, oy);
            const std::int32_t h = hash(seed, wrap_mul(gx, kPrimeX), wrap_mul(gy, kPrimeY));
            float vx, vy;
            grad_vec(seed ^ 0x5bd1e995, wrap_mul(gx, kPrimeX), wrap_mul(gy, kPrimeY), vx, vy);
            // The float sum is used instead of gx, which wraps at the int32 limits.
            const float dx = (static_cast<float>(cx) + static_cast<float>(ox)) - x + vx * jitter;
            const float dy = (static_cast<float>(cy) + static_cast<float>(oy)) - y + vy * jitter;
            float d = 0;
            switch (s_.cellular_distance) {
            case CellularDistance::Euclidean:
            case CellularDistance::EuclideanSq: d = dx * dx + dy * dy; break;
            case CellularDistance::Manhattan: d = std::fabs(dx) + std::fabs(dy); break;
            case CellularDistance::Hybrid: d = (std::fabs(dx) + std::fabs(dy)) + (dx * dx + dy * dy); break;
            case CellularDistance::Chebyshev: d = std::max(std::fabs(dx), std::fabs(dy)); break;
            }
            if (d < d0) {
                d1 = d0;
                d0 = d;
                closest = h;
            } else if (d < d1) {
                d1 = d;
            }
        }
    }
    if (s_.cellular_distance == CellularDistance::Euclidean) {
        d0 = std::sqrt(d0);
        d1 = std::sqrt(d1);
    }
    float r = 0;
    switch (s_.cellular_return) {
    case CellularReturn::CellValue: return static_cast<float>(closest) * (1.0f / 2147483648.0f);
    // Subtracting 1 puts distance zero at -1. With distances 0.4 and 0.9, Distance2Sub gives -0.5
    // and Distance2Add -0.35.
    case CellularReturn::Distance: r = d0 - 1; break;
    case CellularReturn::Distance2: r = d1 - 1; break;
    case CellularReturn::Distance2Add: r = (d1 + d0) * 0.5f - 1; break;
    case CellularReturn::Distance2Sub: r = d1 - d0 - 1; break;
    case CellularReturn::Distance2Mul: r = d1 * d0 * 0.5f - 1; break;
    case CellularReturn::Distance2Div: r = (d1 > 0 ? d0 / d1 : 0) - 1; break;
    }
    return std::clamp(r, -1.0f, 1.0f);
}

float CoherentNoise::noise(float x, float y) const {
    x *= s_.frequency;
    y *= s_.frequency;
    std::int32_t seed = s_.seed;
    switch (s_.fractal) {
    case FractalType::FBm:
    case FractalType::Ridged:
    case FractalType::PingPong: {
        float sum = 0, amp = bounding_;
        for (int i = 0; i < octaves_; ++i) {
            const float n = single(seed, x, y);
            float w = 0;
            if (s_.fractal == FractalType::FBm) {
                sum += n * amp;
                w = std::min(n + 1, 2.0f) * 0.5f;
            } else if (s_.fractal == FractalType::Ridged) {
                const float r = std::fabs(n);
                sum += (r * -2 + 1) * amp;
                w = 1 - r;
            } else {
                const float p = ping_pong((n + 1) * s_.ping_pong_strength);
                sum += (p - 0.5f) * 2 * amp;
                w = p;
            }
            // At the origin scaling by lacunarity changes nothing, so without a new seed each
            // octave would repeat the same value there.
            seed = wrap_add(seed, 1);
            // Strength 0 leaves the amplitude alone; strength 1 multiplies it by w, so finer
            // octaves fade where this one is low. For FBm with n = -0.5, w is 0.25.
            amp *= lerp(1.0f, w, s_.weighted_strength);
            x *= s_.lacunarity;
            y *= s_.lacunarity;
            amp *= s_.gain;
        }
        return sum;
    }
    default: return single(seed, x, y);
    }
}

void CoherentNoise::single_warp(std::int32_t seed, float amp, float freq, float x, float y, float& ox,
                                float& oy) const {
    const float fx = x * freq, fy = y * freq;
    switch (s_.warp) {
    case WarpType::BasicGrid: {
        const std::int32_t x0 = fast_floor(fx), y0 = fast_floor(fy);
        const float xs = hermite(fx - static_cast<float>(x0)), ys = hermite(fy - static_cast<float>(y0));
        const std::int32_t xp0 = wrap_mul(x0, kPrimeX), yp0 = wrap_mul(y0, kPrimeY);
        const std::int32_t xp1 = wrap_add(xp0, kPrimeX), yp1 = wrap_add(yp0, kPrimeY);
        float g[4][2];
        grad_vec(seed, xp0, yp0, g[0][0], g[0][1]);
        grad_vec(seed, xp1, yp0, g[1][0], g[1][1]);
        grad_vec(seed, xp0, yp1, g[2][0], g[2][1]);
        grad_vec(seed, xp1, yp1, g[3][0], g[3][1]);
        ox += amp * lerp(lerp(g[0][0], g[1][0], xs), lerp(g[2][0], g[3][0], xs), ys);
        oy += amp * lerp(lerp(g[0][1], g[1][1], xs), lerp(g[2][1], g[3][1], xs), ys);
        return;
    }
    case WarpType::OpenSimplex2:
        ox += amp * simplex(seed, fx, fy, 0.5f, 70.0f);
        oy += amp * simplex(wrap_add(seed, 1), fx, fy, 0.5f, 70.0f);
        return;
    case WarpType::OpenSimplex2Reduced:
        // One lookup serves both axes: the second axis reads the field turned
        // by a quarter, which is cheaper and slightly less varied.
        ox += amp * simplex(seed, fx, fy, 0.5f, 70.0f);
        // The 31.7 shift keeps the two axes from reading the same point at the origin, where the
        // turn alone has no effect.
        oy += amp * simplex(seed, fy + 31.7f, -fx, 0.5f, 70.0f);
        return;
    }
}

void CoherentNoise::warp(float& x, float& y) const {
    std::int32_t seed = s_.seed;
    // Offsets are in the caller's units, as only the lookup is scaled by the frequency. Amplitude
    // 30 over three octaves at gain 0.5 is split into about 17.14, 8.57 and 4.29, which sum to 30.
    float amp = s_.warp_amplitude * bounding_, freq = s_.frequency;
    if (s_.fractal == FractalType::DomainWarpProgressive || s_.fractal == FractalType::DomainWarpIndependent) {
        const float x0 = x, y0 = y;
        for (int i = 0; i < octaves_; ++i) {
            float ox = 0, oy = 0;
            // Progressive looks up the already moved point, Independent the starting point; both
            // add up the offsets.
            if (s_.fractal == FractalType::DomainWarpProgressive) single_warp(seed, amp, freq, x, y, ox, oy);
            else single_warp(seed, amp, freq, x0, y0, ox, oy);
            x += ox;
            y += oy;
            seed = wrap_add(seed, 1);
            amp *= s_.gain;
            freq *= s_.lacunarity;
        }
        return;
    }
    float ox = 0, oy = 0;
    single_warp(seed, s_.warp_amplitude, freq, x, y, ox, oy);
    x += ox;
    y += oy;
}

}  // namespace mesk::filter::detail
