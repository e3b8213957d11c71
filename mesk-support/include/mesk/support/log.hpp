#pragma once
// The process-wide logger: records carry a level, a target (the module path of
// the code that writes them, e.g. "mesk_engine_api::stroke_cache") and a text.
// A record is formatted only when its level and target pass the filter, so a
// disabled level costs one comparison.

#include <fmt/format.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::log {

enum class Level : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// One directive of a filter: a target prefix (empty for all) and the most
// verbose level it admits.
struct Directive {
    std::string target;
    Level level = Level::Error;
};

struct Filter {
    std::vector<Directive> directives;  // most specific (longest target) first
    std::string message_regex;          // empty: no message filter
    Level max_level() const;
    bool enabled(Level level, std::string_view target) const;
};

enum class ColorStyle { Auto, Always, Never };

// Parses "directive,directive/regex" where a directive is a level name, a
// target, or target=level. Unparsable directives are returned in `warnings`
// and skipped.
Filter parse_filter(std::string_view spec, std::vector<std::string>* warnings = nullptr);
ColorStyle parse_color_style(const char* value);

// Formats one line: "[2026-01-02T03:04:05Z INFO  target] message\n", further
// lines of the message indented by four spaces.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::string_view timestamp, bool color);

// Installs the process-wide logger from MESK_LOG (default "error") and
// MESK_LOG_STYLE. A second call is ignored.
void init_from_env();
// Installs a logger with an explicit filter (tests). Replaces any earlier one.
void init(std::string_view filter_spec, ColorStyle style);

namespace detail {
extern std::atomic<int> g_max_level;
bool target_enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);
}  // namespace detail

inline bool enabled(Level level, std::string_view target) {
    return static_cast<int>(level) <= detail::g_max_level.load(std::memory_order_relaxed) &&
           detail::target_enabled(level, target);
}

template <typename... Args>
void write(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    if (!enabled(level, target)) return;
    detail::write(level, target, fmt::format(f, std::forward<Args>(args)...));
}

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Error, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Info, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Debug, target, f, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write(Level::Trace, target, f, std::forward<Args>(args)...);
}

// Captures every record written while alive (tests), whatever the filter.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    struct Record {
        Level level;
        std::string target;
        std::string message;
    };
    std::vector<Record> records() const;
    bool contains(std::string_view text) const;
};

}  // namespace mesk::log
