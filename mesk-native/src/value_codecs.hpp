#pragma once
// The codecs of the small values the native header's records hold (points,
// colour and transparency stops, mask bounds, the raw adjustment block, cap
// names). They instantiate no record, so a file that only needs these does not
// compile the tagged records of record_codecs.hpp.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesk/native/names.hpp"
#include "mesk/protocol/gradient_def.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/json.hpp"

namespace mesk::native::codecs {

namespace json = mesk::json;
namespace p = mesk::protocol;

using U8 = json::Codec<std::uint8_t>;
using U32 = json::Codec<std::uint32_t>;
using F32 = json::F32<0.0f>;
using F32One = json::F32<1.0f>;

// A point of a free path: "an array of length 2" of numbers.
struct PointCodec {
    static json::Status read(json::Reader& r, p::PointF& v) {
        std::array<float, 2> a{};
        auto s = json::ArrayOf<F32, 2>::read(r, a);
        if (s) v = {a[0], a[1]};
        return s;
    }
    static void write(json::Writer& w, const p::PointF& v) {
        w.begin_array();
        w.f32(v.x);
        w.f32(v.y);
        w.end_array();
    }
};
using PathPointsCodec = json::ListOf<PointCodec>;

// Contour points are pairs: "a tuple of size 2".
using ContourPointsCodec = json::ListOf<json::ArrayOf<F32, 2, true>>;

struct ColorStopCodec {
    static json::Status read(json::Reader& r, p::ColorStop& v) {
        std::pair<std::uint32_t, p::Color> pr{};
        auto s = json::PairOf<U32, json::Codec<p::Color>>::read(r, pr);
        if (s) v = {pr.first, pr.second};
        return s;
    }
    static void write(json::Writer& w, const p::ColorStop& v) {
        json::PairOf<U32, json::Codec<p::Color>>::write(w, std::pair{v.location, v.color});
    }
};

struct TransparencyStopCodec {
    static json::Status read(json::Reader& r, p::TransparencyStop& v) {
        std::pair<std::uint32_t, std::uint8_t> pr{};
        auto s = json::PairOf<U32, U8>::read(r, pr);
        if (s) v = {pr.first, pr.second};
        return s;
    }
    static void write(json::Writer& w, const p::TransparencyStop& v) {
        json::PairOf<U32, U8>::write(w, std::pair{v.location, v.opacity});
    }
};

// Mask bounds: four signed integers in the layer's order.
struct MaskBoundsCodec {
    static json::Status read(json::Reader& r, p::MaskBounds& v) {
        std::array<std::int32_t, 4> a{};
        auto s = json::Codec<std::array<std::int32_t, 4>>::read(r, a);
        if (s) v = {a[0], a[1], a[2], a[3]};
        return s;
    }
    static void write(json::Writer& w, const p::MaskBounds& v) {
        json::Codec<std::array<std::int32_t, 4>>::write(w,
                                                        std::array<std::int32_t, 4>{v.top, v.left, v.bottom, v.right});
    }
};

// The raw adjustment block: [[k, e, y, s], [bytes...]].
struct AdjustmentRawCodec {
    using Pair = std::pair<std::array<std::uint8_t, 4>, std::vector<std::uint8_t>>;
    static json::Status read(json::Reader& r, p::AdjustmentRaw& v) {
        Pair pr;
        auto s = json::Codec<Pair>::read(r, pr);
        if (s) v = {pr.first, std::move(pr.second)};
        return s;
    }
    static void write(json::Writer& w, const p::AdjustmentRaw& v) {
        w.begin_array();
        json::Codec<std::array<std::uint8_t, 4>>::write(w, v.key);
        json::Codec<std::vector<std::uint8_t>>::write(w, v.bytes);
        w.end_array();
    }
};

using LineCapCodec = json::UnitEnum<kLineCapNames>;

template <class T>
using Body = json::RecordOf<T>;

}  // namespace mesk::native::codecs
