#pragma once
// The strict JSON reader and writer behind every persisted record.
//
// Records are read straight from the text into typed fields in one pass: no
// tree of values is built. A record is declared once, as a list of fields
// (key, value codec, what happens when it is absent), and the same list drives
// both reading and writing. A record is read either as an object (keys in any
// order, unknown keys skipped, repeated keys refused, missing required keys
// reported in declaration order) or as an array of its field values in
// declaration order. Every error carries a message and the line and column at
// which reading stopped. Dynamic values (filter parameters and the like) use
// nlohmann::json instead; keep it out of this header.
//
// Declaring a record, in namespace mesk::json (T names the record in the
// field list):
//
//   MESK_JSON_RECORD(RecentFile, "struct RecentFile",
//                    field<&T::path>("path"),                         // required
//                    field<&T::opened_ms>("opened_ms", Absent::Default),
//                    field<&T::mode, UnitEnum<kModeNames>>("mode", Absent::Default));
//
// then json::from_text<std::vector<RecentFile>>(text) and json::to_text(list)
// read and write a list of them.

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <tuple>
#include <vector>

namespace mesk::json {

// A reading or writing error. `line` 0 means the error carries no position.
struct Error {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;
    // Set on errors raised by a record or sequence itself (missing field,
    // duplicate field, invalid length): the enclosing reader fixes their
    // position once it has run its closing step.
    bool pending = false;
};

// "{message} at line {line} column {column}", or the message alone when the
// error has no position.
std::string error_message(const Error& e);

using Status = std::expected<void, Error>;

// The number of arrays and objects that may be open at once is kNestingBudget - 1.
inline constexpr int kNestingBudget = 128;

// A JSON number as the reader classifies it: integers without fraction or
// exponent are U64 (non-negative) or I64 (negative); everything else is F64.
struct Number {
    enum class Kind : std::uint8_t { U64, I64, F64 } kind = Kind::U64;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
};

// "integer `5`", "floating point `1.5`": how a found number is named in errors.
std::string describe_number(const Number& n);

// The shortest text that reads back to the same f32, in the header's layout
// (72.0, 0.25, 1.5e-7, 1e20). Non-finite values are the caller's business.
void append_f32(std::string& out, float v);
// The same with a plus sign before a positive exponent (1.5e+13).
void append_f32_signed_exponent(std::string& out, float v);
std::string format_f32(float v);
// The shortest text of an f64 as error messages show found floats.
std::string format_f64(double v);

// "`A`", "`A` or `B`", "one of `A`, `B`, `C`".
std::string expected_names(std::span<const std::string_view> names);
Error unknown_variant(std::string_view found, std::span<const std::string_view> names);

class Reader {
public:
    explicit Reader(std::string_view text, int nesting_budget = kNestingBudget)
        : text_(text), depth_left_(nesting_budget) {}
    // A reader of the same text that starts at `offset` with `nesting_budget`
    // levels left: reads a value set aside earlier (its offset kept) as if it
    // stood where it was found, under the nesting it had there.
    Reader(std::string_view text, int nesting_budget, std::size_t offset)
        : text_(text), pos_(offset), depth_left_(nesting_budget) {}

    // Skips whitespace and returns the next byte, or -1 at the end of the text.
    int peek();
    // Consumes the byte that peek() returned.
    void bump() { ++pos_; }
    std::size_t offset() const { return pos_; }
    std::string_view text() const { return text_; }
    // The nesting levels still available (kNestingBudget at the top level).
    int depth_left() const { return depth_left_; }

    // An error of form at the next (offending) byte, or at the last byte when
    // the text has ended.
    Error error_at_peek(std::string message) const;
    // An error at the last consumed byte.
    Error error_here(std::string message) const;
    // An error whose position the enclosing reader fixes (see Error::pending).
    static Error pending(std::string message);
    // Gives a pending error the current position.
    Error fix(Error e) const;

    // At a peeked "[" or "{": takes one nesting level and consumes it.
    Status enter();
    void leave() { ++depth_left_; }

    // Value readers: each skips whitespace first.
    Status read_string(std::string& out);
    Status read_bool(bool& out);
    Status read_unit();
    Status read_number(Number& out);  // the next value must be a number ("expected f64")
    Status read_u64(std::uint64_t& out, std::uint64_t max, std::string_view expecting);
    Status read_i64(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expecting);
    Status read_f32(float& out);
    // true when the next value is null (which is then consumed).
    std::expected<bool, Error> read_null();

    // Reads a string whose opening quote has been peeked; the view points
    // into the text or into a scratch buffer valid until the next key.
    Status read_key(std::string_view& out);
    // The ":" after a key.
    Status read_colon();

    // The error for a value of the wrong kind at the current position:
    // "invalid type: {found}, expected {expecting}", or the syntax error that
    // reading the found value raises ("expected value" for a byte that
    // begins no value).
    Error invalid_type(std::string_view expecting);

    // Skips one whole value of any kind and depth without keeping it; nesting
    // inside it takes nothing from the budget. Not recursive.
    Status skip_value();

    // Inside an array: whether another element follows (handles the comma).
    // `first` is true before the first element and cleared by the call.
    std::expected<bool, Error> seq_has_next(bool& first);
    // The closing "]" after the last element a reader wants.
    Status end_seq();
    // Inside an object: whether another key follows (handles the comma).
    std::expected<bool, Error> map_has_next_key(bool& first);
    // The closing "}" of an object.
    Status end_map();
    // Only whitespace may follow the document's value.
    Status finish();

private:
    Status parse_string_body(std::string* out, std::string_view* view);
    Status parse_ident(std::string_view rest);
    Status parse_number_token(Number& out);
    std::pair<std::size_t, std::size_t> position_of(std::size_t index) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_left_;
    std::string scratch_;
};

// Writes compact text (the native header), or pretty text with two-space
// indentation (settings files): one member or element per line, ": " after
// keys, empty containers as {} and [].
class Writer {
public:
    enum class Layout : std::uint8_t { Compact, Pretty };
    // How a positive exponent of a float is written: 1.5e13 (the native
    // header's form) or 1.5e+13 (the settings files' form).
    enum class Exponent : std::uint8_t { Bare, Signed };
    explicit Writer(Layout layout = Layout::Compact, Exponent exponent = Exponent::Bare)
        : pretty_(layout == Layout::Pretty), signed_exponent_(exponent == Exponent::Signed) {}

    std::string& out() { return out_; }
    std::string take() { return std::move(out_); }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // An object member's key (with the comma before it when needed).
    void key(std::string_view k);

    void null();
    void boolean(bool v);
    void u64(std::uint64_t v);
    void i64(std::int64_t v);
    // A non-finite value is written as `fallback`: every written text reads back.
    void f32(float v, float fallback = 0.0f);
    void f64(double v, double fallback = 0.0);
    void string(std::string_view s);

private:
    void before_value();
    void next_member();
    void close(char c);
    void append_quoted(std::string_view s);
    std::string out_;
    bool pretty_ = false;
    bool signed_exponent_ = false;
    // One entry per open container: bit 0 set for arrays, bit 1 set once a
    // member or element was written.
    std::vector<std::uint8_t> stack_;
};

// ---------------------------------------------------------------------------
// Codecs: a codec reads and writes one kind of value. Codec<V> is the default
// codec of a C++ type; records, enumerations and containers compose them.

template <class V, class Enable = void>
struct Codec;

template <>
struct Codec<bool> {
    static Status read(Reader& r, bool& v) { return r.read_bool(v); }
    static void write(Writer& w, bool v) { w.boolean(v); }
};

template <>
struct Codec<std::string> {
    static Status read(Reader& r, std::string& v) { return r.read_string(v); }
    static void write(Writer& w, const std::string& v) { w.string(v); }
};

namespace detail {
template <class U>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<U, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<U, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<U, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<U, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<U, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<U, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<U, std::int16_t>) return "i16";
    else return "i8";
}
}  // namespace detail

template <class U>
struct Codec<U, std::enable_if_t<std::is_integral_v<U> && !std::is_same_v<U, bool>>> {
    static Status read(Reader& r, U& v) {
        if constexpr (std::is_unsigned_v<U>) {
            std::uint64_t x = 0;
            auto s = r.read_u64(x, std::numeric_limits<U>::max(), detail::int_name<U>());
            if (s) v = static_cast<U>(x);
            return s;
        } else {
            std::int64_t x = 0;
            auto s = r.read_i64(x, std::numeric_limits<U>::min(), std::numeric_limits<U>::max(),
                                detail::int_name<U>());
            if (s) v = static_cast<U>(x);
            return s;
        }
    }
    static void write(Writer& w, U v) {
        if constexpr (std::is_unsigned_v<U>) w.u64(v);
        else w.i64(v);
    }
};

// A 32-bit float; a non-finite value is written as `Fallback` (the field's
// default), since JSON has no number for it.
template <float Fallback = 0.0f>
struct F32 {
    static Status read(Reader& r, float& v) { return r.read_f32(v); }
    static void write(Writer& w, float v) { w.f32(v, Fallback); }
};
template <>
struct Codec<float> : F32<0.0f> {};

template <>
struct Codec<double> {
    static Status read(Reader& r, double& v) {
        Number n;
        auto s = r.read_number(n);
        if (s) v = n.kind == Number::Kind::F64 ? n.f : n.kind == Number::Kind::U64 ? static_cast<double>(n.u) : static_cast<double>(n.i);
        return s;
    }
    static void write(Writer& w, double v) { w.f64(v); }
};

// null or the inner value.
template <class Inner>
struct OptionalOf {
    template <class V>
    static Status read(Reader& r, std::optional<V>& v) {
        auto n = r.read_null();
        if (!n) return std::unexpected(std::move(n.error()));
        if (*n) {
            v.reset();
            return {};
        }
        V tmp{};
        auto s = Inner::read(r, tmp);
        if (s) v = std::move(tmp);
        return s;
    }
    template <class V>
    static void write(Writer& w, const std::optional<V>& v) {
        if (v) Inner::write(w, *v);
        else w.null();
    }
};
template <class V>
struct Codec<std::optional<V>> : OptionalOf<Codec<V>> {};

// A list of any length: "invalid type: {}, expected a sequence" otherwise.
template <class Inner>
struct ListOf {
    template <class V>
    static Status read(Reader& r, std::vector<V>& out) {
        int c = r.peek();
        if (c != '[') return std::unexpected(c < 0 ? r.error_at_peek("EOF while parsing a value") : r.invalid_type("a sequence"));
        if (auto s = r.enter(); !s) return s;
        std::vector<V> items;
        Status st;
        bool first = true;
        for (;;) {
            auto more = r.seq_has_next(first);
            if (!more) { st = std::unexpected(std::move(more.error())); break; }
            if (!*more) break;
            V item{};
            st = Inner::read(r, item);
            if (!st) break;
            items.push_back(std::move(item));
        }
        auto close = r.end_seq();
        r.leave();
        if (!st) return std::unexpected(r.fix(std::move(st.error())));
        if (!close) return close;
        out = std::move(items);
        return {};
    }
    template <class V>
    static void write(Writer& w, const std::vector<V>& v) {
        w.begin_array();
        for (const auto& item : v) Inner::write(w, item);
        w.end_array();
    }
};
template <class V>
struct Codec<std::vector<V>> : ListOf<Codec<V>> {};

namespace detail {
std::string length_text(std::string_view expecting, std::size_t count);
Error invalid_length(std::size_t n, std::string_view expecting);
}  // namespace detail

// A fixed array of N values: "an array of length N", or with `AsTuple`
// "a tuple of size N" (pairs kept in an array, such as contour points).
template <class Inner, std::size_t N, bool AsTuple = false>
struct ArrayOf {
    static constexpr std::string_view expecting() {
        static_assert(N >= 2 && N <= 4);
        if constexpr (AsTuple) return "a tuple of size 2";
        else if constexpr (N == 2) return "an array of length 2";
        else if constexpr (N == 3) return "an array of length 3";
        else return "an array of length 4";
    }
    template <class V>
    static Status read(Reader& r, std::array<V, N>& out) {
        static_assert(!AsTuple || N == 2);
        int c = r.peek();
        if (c != '[') return std::unexpected(c < 0 ? r.error_at_peek("EOF while parsing a value") : r.invalid_type(expecting()));
        if (auto s = r.enter(); !s) return s;
        std::array<V, N> items{};
        Status st;
        bool first = true;
        for (std::size_t i = 0; i < N; ++i) {
            auto more = r.seq_has_next(first);
            if (!more) { st = std::unexpected(std::move(more.error())); break; }
            if (!*more) { st = std::unexpected(detail::invalid_length(i, expecting())); break; }
            st = Inner::read(r, items[i]);
            if (!st) break;
        }
        auto close = r.end_seq();
        r.leave();
        if (!st) return std::unexpected(r.fix(std::move(st.error())));
        if (!close) return close;
        out = items;
        return {};
    }
    template <class V>
    static void write(Writer& w, const std::array<V, N>& v) {
        w.begin_array();
        for (const auto& item : v) Inner::write(w, item);
        w.end_array();
    }
};
template <class V, std::size_t N>
struct Codec<std::array<V, N>> : ArrayOf<Codec<V>, N> {};

// A pair read as a two-element array: "a tuple of size 2".
template <class A, class B>
struct PairOf {
    template <class X, class Y>
    static Status read(Reader& r, std::pair<X, Y>& out) {
        int c = r.peek();
        if (c != '[') return std::unexpected(c < 0 ? r.error_at_peek("EOF while parsing a value") : r.invalid_type("a tuple of size 2"));
        if (auto s = r.enter(); !s) return s;
        std::pair<X, Y> v{};
        Status st;
        bool first = true;
        for (int i = 0; i < 2; ++i) {
            auto more = r.seq_has_next(first);
            if (!more) { st = std::unexpected(std::move(more.error())); break; }
            if (!*more) { st = std::unexpected(detail::invalid_length(i, "a tuple of size 2")); break; }
            st = i == 0 ? A::read(r, v.first) : B::read(r, v.second);
            if (!st) break;
        }
        auto close = r.end_seq();
        r.leave();
        if (!st) return std::unexpected(r.fix(std::move(st.error())));
        if (!close) return close;
        out = std::move(v);
        return {};
    }
    template <class X, class Y>
    static void write(Writer& w, const std::pair<X, Y>& v) {
        w.begin_array();
        A::write(w, v.first);
        B::write(w, v.second);
        w.end_array();
    }
};
template <class X, class Y>
struct Codec<std::pair<X, Y>> : PairOf<Codec<X>, Codec<Y>> {};

// ---------------------------------------------------------------------------
// Enumerations.

// An enumeration without data: the name as a string, or {"Name": null}.
// `names` in value order; the value is the name's index.
Status read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& index);

// Reads the key of a one-member object that names a variant (the reader
// stands after its "{"), then the ":". Errors: "expected value" for "}",
// "key must be a string", the unknown-variant error.
Status read_variant_key(Reader& r, std::span<const std::string_view> names, std::size_t& index);
// After a variant's body: whitespace and the closing "}" of the one-member object.
Status end_variant(Reader& r);

// Codec of an enum class (or byte) stored as its index into `Names`, a
// constexpr std::array<std::string_view, N>. A value outside the table is
// written as its first name.
template <const auto& Names>
struct UnitEnum {
    template <class E>
    static Status read(Reader& r, E& v) {
        std::size_t idx = 0;
        auto s = read_unit_enum(r, std::span<const std::string_view>(Names), idx);
        if (s) v = static_cast<E>(idx);
        return s;
    }
    template <class E>
    static void write(Writer& w, E v) {
        auto idx = static_cast<std::size_t>(v);
        w.string(idx < Names.size() ? Names[idx] : Names[0]);
    }
};

// Marks an alternative of a tagged variant that carries no data: it is read
// from its bare name or {"Name": null} and written as its bare name.
template <class T>
struct UnitBody {
    static constexpr bool is_unit = true;
    static Status read(Reader& r, T&) { return r.read_unit(); }
    static void write(Writer&, const T&) {}
};

namespace detail {
template <class B>
constexpr bool is_unit_body() {
    if constexpr (requires { B::is_unit; }) return B::is_unit;
    else return false;
}
}  // namespace detail

// A variant whose alternatives carry data, written {"Name": body} with the
// body a record in object or array shape. `Variant` is std::variant or a type
// derived from one; `Names` the alternative names in order; `Bodies` one codec
// per alternative.
template <class Variant, const auto& Names, class... Bodies>
struct TaggedOf {
    using Base = typename Variant::variant;
    static_assert(sizeof...(Bodies) == std::variant_size_v<Base>);
    static_assert(sizeof...(Bodies) == std::tuple_size_v<std::remove_cvref_t<decltype(Names)>>);
    using ReadFn = Status (*)(Reader&, Variant&);
    using WriteFn = void (*)(Writer&, const Variant&);

    static std::span<const std::string_view> names() { return std::span<const std::string_view>(Names); }

    // After the "{" of the one-member object (already consumed and counted):
    // the name, the ":" and the body; the caller expects the closing "}".
    static Status read_after_brace(Reader& r, Variant& v) {
        std::size_t idx = 0;
        if (auto s = read_variant_key(r, names(), idx); !s) return s;
        return table().read[idx](r, v);
    }

    static Status read(Reader& r, Variant& v) {
        const int c = r.peek();
        if (c == '"') {
            std::string_view key;
            if (auto s = r.read_key(key); !s) return s;
            std::size_t idx = 0;
            while (idx < Names.size() && Names[idx] != key) ++idx;
            if (idx == Names.size()) return std::unexpected(r.error_here(unknown_variant(key, names()).message));
            if (table().unit[idx]) return table().read_unit[idx](r, v);
            return std::unexpected(r.error_here("invalid type: unit variant, expected struct variant"));
        }
        if (c == '{') {
            if (auto s = r.enter(); !s) return s;
            auto st = read_after_brace(r, v);
            if (st) st = end_variant(r);
            r.leave();
            return st;
        }
        return std::unexpected(r.error_at_peek(c < 0 ? "EOF while parsing a value" : "expected value"));
    }

    static void write(Writer& w, const Variant& v) { table().write[v.index()](w, v); }

private:
    struct Table {
        std::array<ReadFn, sizeof...(Bodies)> read;
        std::array<ReadFn, sizeof...(Bodies)> read_unit;
        std::array<bool, sizeof...(Bodies)> unit;
        std::array<WriteFn, sizeof...(Bodies)> write;
    };
    template <std::size_t I, class B>
    static Status read_alt(Reader& r, Variant& v) {
        auto& alt = v.template emplace<I>();
        return B::read(r, alt);
    }
    template <std::size_t I>
    static Status emplace_alt(Reader&, Variant& v) {
        v.template emplace<I>();
        return {};
    }
    template <std::size_t I, class B>
    static void write_alt(Writer& w, const Variant& v) {
        if constexpr (detail::is_unit_body<B>()) {
            w.string(Names[I]);
        } else {
            w.begin_object();
            w.key(Names[I]);
            B::write(w, std::get<I>(static_cast<const Base&>(v)));
            w.end_object();
        }
    }
    template <std::size_t... I>
    static constexpr Table make_table(std::index_sequence<I...>) {
        return Table{{&read_alt<I, Bodies>...},
                     {&emplace_alt<I>...},
                     {detail::is_unit_body<Bodies>()...},
                     {&write_alt<I, Bodies>...}};
    }
    static const Table& table() {
        static constexpr Table t = make_table(std::index_sequence_for<Bodies...>{});
        return t;
    }
};

// ---------------------------------------------------------------------------
// Records.

enum class Absent : std::uint8_t {
    Required,    // missing field / invalid length
    Default,     // keeps the value it had (the record's default) in both shapes
    NoneIfMissingKey,  // none when its key is missing, but required in the array shape
};

template <class T>
struct Field {
    std::string_view key;
    Status (*read)(Reader&, T&);
    void (*write)(Writer&, const T&);
    Absent absent = Absent::Required;
    // Sets the default for Absent::Default fields whose default differs from
    // the value-initialised record; may be null.
    void (*set_default)(T&) = nullptr;
};

template <class T>
struct RecordForm {
    // "struct MeskLayerMeta" or "struct variant LayerStyle::Satin".
    std::string_view expecting;
    std::span<const Field<T>> fields;
};

namespace detail {
template <class M>
struct member_traits;
template <class T, class V>
struct member_traits<V T::*> {
    using owner = T;
    using value = V;
};
}  // namespace detail

// A field bound to a data member, read and written by codec C (by default
// the member type's codec).
template <auto Member, class C = Codec<typename detail::member_traits<decltype(Member)>::value>>
constexpr Field<typename detail::member_traits<decltype(Member)>::owner> field(
    std::string_view key, Absent absent = Absent::Required,
    void (*set_default)(typename detail::member_traits<decltype(Member)>::owner&) = nullptr) {
    using T = typename detail::member_traits<decltype(Member)>::owner;
    return Field<T>{
        key,
        [](Reader& r, T& obj) -> Status { return C::read(r, obj.*Member); },
        [](Writer& w, const T& obj) { C::write(w, obj.*Member); },
        absent,
        set_default,
    };
}

namespace detail {
// Type-erased record reading, so the shape loop is compiled once.
struct ErasedRecord {
    std::string_view expecting;
    std::size_t count;
    const void* fields;
    std::string_view (*key_of)(const void* fields, std::size_t i);
    Absent (*absent_of)(const void* fields, std::size_t i);
    Status (*read_field)(const void* fields, std::size_t i, Reader& r, void* obj);
    void (*set_default)(const void* fields, std::size_t i, void* obj);
};
Status read_record_erased(Reader& r, const ErasedRecord& rec, void* obj);
}  // namespace detail

// Reads a record in object or array shape into `out` (which holds the
// defaults on entry). "invalid type: {}, expected {form.expecting}" for any
// other value.
template <class T>
Status read_record(Reader& r, const RecordForm<T>& form, T& out) {
    const detail::ErasedRecord rec{
        form.expecting,
        form.fields.size(),
        form.fields.data(),
        [](const void* f, std::size_t i) { return static_cast<const Field<T>*>(f)[i].key; },
        [](const void* f, std::size_t i) { return static_cast<const Field<T>*>(f)[i].absent; },
        [](const void* f, std::size_t i, Reader& rr, void* o) {
            return static_cast<const Field<T>*>(f)[i].read(rr, *static_cast<T*>(o));
        },
        [](const void* f, std::size_t i, void* o) {
            if (auto* d = static_cast<const Field<T>*>(f)[i].set_default) d(*static_cast<T*>(o));
        },
    };
    return detail::read_record_erased(r, rec, &out);
}

template <class T>
void write_record(Writer& w, const RecordForm<T>& form, const T& v) {
    w.begin_object();
    for (const auto& f : form.fields) {
        w.key(f.key);
        f.write(w, v);
    }
    w.end_object();
}

// Declares a record's fields: specialise with `static const RecordForm<T>& form()`,
// through MESK_JSON_RECORD below.
template <class T>
struct Record;

// The record form of `Type`: its name in error texts ("struct Name") and its
// fields in order. Used in namespace mesk::json; `T` names the record in the
// field list.
#define MESK_JSON_RECORD(Type, expecting, ...)                    \
    template <>                                                   \
    struct Record<Type> {                                         \
        static const RecordForm<Type>& form() {                   \
            using T = Type;                                       \
            static const Field<T> fields[] = {__VA_ARGS__};       \
            static const RecordForm<T> record{expecting, fields}; \
            return record;                                        \
        }                                                         \
    }

template <class T>
struct RecordOf {
    static Status read(Reader& r, T& v) { return read_record(r, Record<T>::form(), v); }
    static void write(Writer& w, const T& v) { write_record(w, Record<T>::form(), v); }
};
template <class T>
struct Codec<T, std::void_t<decltype(Record<T>::form())>> : RecordOf<T> {};

// Parses a whole text as one value read by `read` (only whitespace may
// follow it).
template <class T, class C = Codec<T>>
std::expected<T, Error> from_text(std::string_view text) {
    Reader r(text);
    T v{};
    if (auto s = C::read(r, v); !s) return std::unexpected(r.fix(std::move(s.error())));
    if (auto s = r.finish(); !s) return std::unexpected(std::move(s.error()));
    return v;
}

template <class T, class C = Codec<T>>
std::string to_text(const T& v, Writer::Layout layout = Writer::Layout::Compact) {
    Writer w(layout);
    C::write(w, v);
    return w.take();
}

}  // namespace mesk::json
