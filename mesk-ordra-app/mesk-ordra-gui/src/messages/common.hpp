#pragma once
// What every message header shares: the number and name each message struct
// carries, the modifier bits, and the small value types messages move.
//
// A message is a plain struct with a fixed number (kVariant, the key of the
// dispatch) and belongs to one handler group; each group has its own header
// here. Widgets, timers and tasks carry the bare struct; only
// messages/message.cpp and app/update.cpp see the whole set (message.hpp).

#include "messages/types.hpp"

#include <mesk/ui/fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mesk::ordra_gui {

class App;

using InputInstant = std::chrono::steady_clock::time_point;

}  // namespace mesk::ordra_gui

// The number and name every message struct carries.
#define MESK_MESSAGE(number, name)                            \
    static constexpr std::uint32_t kVariant = number;         \
    static constexpr std::string_view kName = #name
