#pragma once
// The text layers that a history move (or a whole-document rebuild) could
// not draw again, for the window to say so. A report collects while it
// lives, on the thread that made it; with none alive nothing is kept.

#include <cstdint>
#include <string>
#include <vector>

namespace mesk::engine_api {

struct TextRefreshFailure {
    std::uint64_t layer_id = 0;
    std::string layer_name;
    std::string reason;
};

class TextRefreshReport {
public:
    TextRefreshReport();
    ~TextRefreshReport();
    TextRefreshReport(const TextRefreshReport&) = delete;
    TextRefreshReport& operator=(const TextRefreshReport&) = delete;

    // The layers left with the pictures they had, by the last drawing of
    // the texts while this report lived; a later drawing replaces the list.
    const std::vector<TextRefreshFailure>& failures() const { return failures_; }

    // Called by the drawing of the texts: it begins a new list in the
    // innermost report of this thread, and adds to it.
    static void begin();
    static void add(TextRefreshFailure failure);

private:
    std::vector<TextRefreshFailure> failures_;
    TextRefreshReport* outer_ = nullptr;
};

}  // namespace mesk::engine_api
