/*
 * Filters log records by level and target, prints the accepted ones to stderr through an spdlog
 * colour sink, and can record them in memory for Capture objects. A filter spec is parsed into
 * directives sorted by target length, and install() stores them with the sink in one shared State.
 * write() first hands the record to a running capture, then applies the directives and the message
 * regex, and only then prints. Before anything is installed, errors alone are printed. g_max_level
 * holds the highest level the current filter can accept, raised to Trace while a capture is
 * running.
 */
#include "mesk/support/log.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <regex>

namespace mesk::log {

namespace {

// Names are padded to five characters so that the targets after them line up.
const char* level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN ";
        case Level::Info: return "INFO ";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
        case Level::Off: break;
    }
    return "OFF  ";
}

std::optional<Level> parse_level(std::string_view s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "off") return Level::Off;
    if (lower == "error") return Level::Error;
    if (lower == "warn") return Level::Warn;
    if (lower == "info") return Level::Info;
    if (lower == "debug") return Level::Debug;
    if (lower == "trace") return Level::Trace;
    return std::nullopt;
}

// An empty target is refused here, so "=debug" is rejected by parse_filter; the catch-all
// directive with an empty target comes only from a bare level.
bool valid_target(std::string_view t) {
    if (t.empty()) return false;
    return std::all_of(t.begin(), t.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == ':' || c == '-';
    });
}

spdlog::level::level_enum to_spd(Level level) {
    switch (level) {
        case Level::Error: return spdlog::level::err;
        case Level::Warn: return spdlog::level::warn;
        case Level::Info: return spdlog::level::info;
        case Level::Debug: return spdlog::level::debug;
        case Level::Trace: return spdlog::level::trace;
        case Level::Off: break;
    }
    return spdlog::level::off;
}

// Lays out our line; the colour sink colours the range that we mark (the level name).
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
        const auto secs = std::chrono::time_point_cast<std::chrono::seconds>(msg.time);
        const std::time_t t = std::chrono::system_clock::to_time_t(secs);
        std::tm tm{};
        // UTC, to agree with the literal Z that strftime puts at the end of the stamp.
        gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        // Severities without a case below, such as critical, are shown as ERROR.
        Level level = Level::Error;
        switch (msg.level) {
            case spdlog::level::warn: level = Level::Warn; break;
            case spdlog::level::info: level = Level::Info; break;
            case spdlog::level::debug: level = Level::Debug; break;
            case spdlog::level::trace: level = Level::Trace; break;
            default: break;
        }
        dest.push_back('[');
        dest.append(std::string_view(stamp));
        dest.push_back(' ');
        // Offsets into dest, not into the message. spdlog declares these fields mutable, which is
        // why they can be set through a const msg.
        msg.color_range_start = dest.size();
        dest.append(std::string_view(level_name(level)));
        msg.color_range_end = dest.size();
        dest.push_back(' ');
        dest.append(msg.logger_name.begin(), msg.logger_name.end());
        dest.append(std::string_view("] "));
        std::string_view text(msg.payload.data(), msg.payload.size());
        // Continuation lines are indented by four spaces, so "a\nb" stays visibly one record.
        // substr clamps npos to the end of the text, which handles the last line.
        for (std::size_t pos = 0;;) {
            auto nl = text.find('\n', pos);
            dest.append(text.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
            if (nl == std::string_view::npos) break;
            dest.append(std::string_view("\n    "));
            pos = nl + 1;
        }
        dest.push_back('\n');
    }
    std::unique_ptr<spdlog::formatter> clone() const override {
        return std::make_unique<LineFormatter>();
    }
};

// regex is the compiled form of filter.message_regex, and is empty when none was given or it did
// not compile. captures counts the live Capture objects, which all share the one captured list.
struct State {
    std::mutex mutex;
    Filter filter;
    std::optional<std::regex> regex;
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> sink;
    bool installed = false;
    int captures = 0;
    std::vector<Capture::Record> captured;
};

State& state() {
    static State s;
    return s;
}

std::atomic<bool> g_capturing{false};

void install(Filter filter, ColorStyle style) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto mode = style == ColorStyle::Always  ? spdlog::color_mode::always
                : style == ColorStyle::Never ? spdlog::color_mode::never
                                             : spdlog::color_mode::automatic;
    s.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
    s.sink->set_formatter(std::make_unique<LineFormatter>());
    s.regex.reset();
    if (!filter.message_regex.empty()) {
        try {
            // A pattern that does not compile costs only the message filter: regex stays empty and
            // the level directives still apply.
            s.regex.emplace(filter.message_regex);
        } catch (const std::regex_error&) {
            std::fprintf(stderr, "warning: invalid log filter regex '%s' ignored\n",
                         filter.message_regex.c_str());
        }
    }
    s.filter = std::move(filter);
    s.installed = true;
    // During a capture the ceiling has to stay at Trace; the last Capture to end recomputes it
    // from the filter stored here.
    if (!g_capturing.load())
        detail::g_max_level.store(static_cast<int>(s.filter.max_level()));
}

}  // namespace

// With no directives the result is Off, which matches enabled() refusing every record in that
// case.
Level Filter::max_level() const {
    Level m = Level::Off;
    for (const auto& d : directives) m = std::max(m, d.level);
    return m;
}

bool Filter::enabled(Level level, std::string_view target) const {
    // Directives are sorted most specific first; the first whose target is a
    // module-path prefix of the record's target decides.
    for (const auto& d : directives) {
        // The rest after the prefix must be empty or begin with "::". A directive for "net"
        // therefore covers "net" and "net::http" but not "network", which falls through to a
        // shorter or empty target.
        if (d.target.empty() ||
            (target.starts_with(d.target) &&
             (target.size() == d.target.size() || target.substr(d.target.size()).starts_with("::")))) {
            // The first match is final even when it refuses: under "net=error,debug" an info
            // record from "net" is dropped although the general directive would accept it.
            return level != Level::Off && level <= d.level;
        }
    }
    return false;
}

Filter parse_filter(std::string_view spec, std::vector<std::string>* warnings) {
    Filter f;
    std::string_view dirs = spec;
    // Only the first slash splits the spec, so the regex may itself contain slashes and commas.
    // "warn,net=debug/timeout" gives two directives and the regex "timeout".
    if (auto slash = spec.find('/'); slash != std::string_view::npos) {
        dirs = spec.substr(0, slash);
        f.message_regex = std::string(spec.substr(slash + 1));
    }
    std::size_t pos = 0;
    // The bound is inclusive so that an empty spec or a trailing comma ends in one empty item,
    // which is skipped; after the last item pos becomes size + 1 and stops the loop.
    while (pos <= dirs.size()) {
        auto comma = dirs.find(',', pos);
        std::string_view item = dirs.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
        pos = comma == std::string_view::npos ? dirs.size() + 1 : comma + 1;
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (auto lvl = parse_level(item)) {
                f.directives.push_back({"", *lvl});
            } else if (valid_target(item)) {
                // A bare word that is not a level names a target and opens it fully: "net" means
                // the same as "net=trace".
                f.directives.push_back({std::string(item), Level::Trace});
            } else if (warnings) {
                warnings->push_back(fmt::format("invalid log filter directive '{}', ignoring it", item));
            }
            continue;
        }
        auto target = item.substr(0, eq);
        auto lvl = parse_level(item.substr(eq + 1));
        if (!lvl || !valid_target(target)) {
            if (warnings) warnings->push_back(fmt::format("invalid log filter directive '{}', ignoring it", item));
            continue;
        }
        f.directives.push_back({std::string(target), *lvl});
    }
    // Longest target first; for equal targets the later directive wins.
    std::stable_sort(f.directives.begin(), f.directives.end(),
                     [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
    for (std::size_t i = 0; i + 1 < f.directives.size();) {
        if (f.directives[i].target == f.directives[i + 1].target) {
            f.directives.erase(f.directives.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return f;
}

ColorStyle parse_color_style(const char* value) {
    if (value == nullptr) return ColorStyle::Auto;
    std::string_view v(value);
    if (v == "always") return ColorStyle::Always;
    if (v == "never") return ColorStyle::Never;
    return ColorStyle::Auto;
}

// Same layout as LineFormatter, built without spdlog and with the caller's own timestamp. The
// escape codes enclose only the level name.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::string_view timestamp, bool color) {
    std::string out = "[";
    out += timestamp;
    out += ' ';
    // Indexed by the numeric value of Level, from Off at 0 to Trace at 5, so the table must change
    // together with the enum.
    static constexpr const char* colors[] = {"", "\x1b[31m", "\x1b[33m", "\x1b[32m", "\x1b[34m", "\x1b[35m"};
    if (color) out += colors[static_cast<int>(level)];
    out += level_name(level);
    if (color) out += "\x1b[0m";
    out += ' ';
    out += target;
    out += "] ";
    for (std::size_t pos = 0;;) {
        auto nl = message.find('\n', pos);
        out += message.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
        if (nl == std::string_view::npos) break;
        out += "\n    ";
        pos = nl + 1;
    }
    out += '\n';
    return out;
}

void init_from_env() {
    // An earlier init() takes precedence over the environment, whereas init() itself replaces
    // whatever was installed.
    if (state().installed) return;
    const char* spec = std::getenv("MESK_LOG");
    std::vector<std::string> warnings;
    Filter f = parse_filter(spec ? spec : "error", &warnings);
    for (const auto& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    install(std::move(f), parse_color_style(std::getenv("MESK_LOG_STYLE")));
}

void init(std::string_view filter_spec, ColorStyle style) { install(parse_filter(filter_spec), style); }

namespace detail {

// Starts at Error to agree with the default used until a filter is installed.
std::atomic<int> g_max_level{static_cast<int>(Level::Error)};

bool target_enabled(Level level, std::string_view target) {
    // A capture wants records the filter would refuse, so they are let through here and write()
    // checks the filter again before printing.
    if (g_capturing.load(std::memory_order_relaxed)) return true;
    auto& s = state();
    if (!s.installed) {
        // Nothing installed yet: behave as the default "error" filter.
        return level <= Level::Error;
    }
    return s.filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Recorded ahead of the level and regex checks, so a capture also holds records that are never
    // printed.
    if (s.captures > 0) s.captured.push_back({level, std::string(target), std::string(message)});
    const bool pass = s.installed ? s.filter.enabled(level, target) : level <= Level::Error;
    if (!pass) return;
    if (s.regex && !std::regex_search(message.begin(), message.end(), *s.regex)) return;
    if (!s.sink) {
        s.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(spdlog::color_mode::automatic);
        s.sink->set_formatter(std::make_unique<LineFormatter>());
    }
    // The target travels as the logger name, which is where LineFormatter picks it up. log_msg
    // only refers to both strings, so they must outlive the log call below.
    spdlog::details::log_msg msg(spdlog::string_view_t(target.data(), target.size()), to_spd(level),
                                 spdlog::string_view_t(message.data(), message.size()));
    s.sink->log(msg);
}

}  // namespace detail

Capture::Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only the outermost capture clears the list. A nested one also sees what was recorded before
    // it began, and the records stay until the next outermost capture starts.
    if (s.captures++ == 0) s.captured.clear();
    g_capturing.store(true);
    detail::g_max_level.store(static_cast<int>(Level::Trace));
}

Capture::~Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (--s.captures == 0) {
        g_capturing.store(false);
        // Recomputed rather than restored from a saved value, since install() may have changed the
        // filter during the capture.
        detail::g_max_level.store(static_cast<int>(s.installed ? s.filter.max_level() : Level::Error));
    }
}

std::vector<Capture::Record> Capture::records() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

bool Capture::contains(std::string_view text) const {
    // records() takes the mutex itself and returns a copy. Locking here as well would deadlock,
    // because std::mutex is not recursive.
    for (const auto& r : records())
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace mesk::log
