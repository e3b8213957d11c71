// The message's number and name, kept out of line: visiting every message
// type is costly to compile, and only this file needs to.
#include <mesk/ordra_gui/message.hpp>

namespace mesk::ordra_gui {

std::uint32_t Message::number() const {
    return visit([](const auto& m) { return std::decay_t<decltype(m)>::kVariant; });
}

std::string_view Message::name() const {
    return visit([](const auto& m) { return std::decay_t<decltype(m)>::kName; });
}

bool Message::changes_nothing() const {
    return visit([](const auto& m) { return requires { std::decay_t<decltype(m)>::kChangesNothing; }; });
}

}  // namespace mesk::ordra_gui
