#pragma once
// Readers of filter parameters. Only a JSON object is searched; a key that is
// absent or holds a value of another kind gives the caller's default, never an
// error.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string_view>

namespace mesk::filter::params {

using nlohmann::json;

inline const json* find(const json& p, std::string_view key) {
    if (!p.is_object()) return nullptr;
    auto it = p.find(key);
    return it == p.end() ? nullptr : &*it;
}

// A non-negative integer; negatives and any floating-point number (also 3.0)
// give the default.
inline std::uint64_t get_unsigned(const json& p, std::string_view key, std::uint64_t def) {
    const json* v = find(p, key);
    if (!v) return def;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        return i >= 0 ? static_cast<std::uint64_t>(i) : def;
    }
    return def;
}

// An integer that fits in 64 signed bits; floating-point numbers give the default.
inline std::int64_t get_signed(const json& p, std::string_view key, std::int64_t def) {
    const json* v = find(p, key);
    if (!v) return def;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(u)
                   : def;
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return def;
}

// Any number, as a 64-bit float.
inline double get_real(const json& p, std::string_view key, double def) {
    const json* v = find(p, key);
    if (!v || !v->is_number()) return def;
    return v->get<double>();
}

// A real narrowed to 32 bits, as most filters use it.
inline float get_f32(const json& p, std::string_view key, float def) {
    return static_cast<float>(get_real(p, key, static_cast<double>(def)));
}

// Only JSON true and false; 0, 1 and "true" give the default.
inline bool get_bool(const json& p, std::string_view key, bool def) {
    const json* v = find(p, key);
    if (!v || !v->is_boolean()) return def;
    return v->get<bool>();
}

// A JSON string, or nothing.
inline const std::string* get_text(const json& p, std::string_view key) {
    const json* v = find(p, key);
    if (!v || !v->is_string()) return nullptr;
    return &v->get_ref<const std::string&>();
}

// A JSON array, or nothing.
inline const json* get_list(const json& p, std::string_view key) {
    const json* v = find(p, key);
    if (!v || !v->is_array()) return nullptr;
    return v;
}

}  // namespace mesk::filter::params
