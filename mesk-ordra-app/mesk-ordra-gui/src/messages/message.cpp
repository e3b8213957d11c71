// What needs the whole message set: the number and name of a Message, the
// decode table that turns the bare structs widgets and tasks carry into
// Message values, and the table of every message. Visiting every message
// type is costly to compile, and only this file does it.
#include "messages/message.hpp"

#include <algorithm>
#include <array>
#include <typeindex>
#include <unordered_map>

namespace mesk::ordra_gui {

namespace {

// The number, name and no-op mark of each alternative of a group, by index.
template <class Group>
struct GroupTable;
template <class... Ms>
struct GroupTable<std::variant<Ms...>> {
    static constexpr std::uint32_t numbers[] = {Ms::kVariant...};
    static constexpr std::string_view names[] = {Ms::kName...};
    static constexpr bool changes_nothing[] = {requires { Ms::kChangesNothing; }...};
};

template <class F>
decltype(auto) with_table(const MessageGroups& groups, F&& f) {
    return std::visit([&](const auto& g) { return f(GroupTable<std::decay_t<decltype(g)>>{}, g.index()); }, groups);
}

}  // namespace

std::uint32_t Message::number() const {
    return with_table(groups_, [](auto table, std::size_t i) { return decltype(table)::numbers[i]; });
}

std::string_view Message::name() const {
    return with_table(groups_, [](auto table, std::size_t i) { return decltype(table)::names[i]; });
}

bool Message::changes_nothing() const {
    return with_table(groups_, [](auto table, std::size_t i) { return decltype(table)::changes_nothing[i]; });
}

namespace {

// Calls f(std::type_identity<M>{}) for every message type.
template <class F>
void for_each_message_type(F&& f) {
    [&]<std::size_t... G>(std::index_sequence<G...>) {
        (
            [&]<class Group>(std::type_identity<Group>) {
                [&]<std::size_t... M>(std::index_sequence<M...>) {
                    (f(std::type_identity<std::variant_alternative_t<M, Group>>{}), ...);
                }(std::make_index_sequence<std::variant_size_v<Group>>{});
            }(std::type_identity<std::variant_alternative_t<G, MessageGroups>>{}),
            ...);
    }(std::make_index_sequence<std::variant_size_v<MessageGroups>>{});
}

using Decoder = Message (*)(ui::Msg&&);

const std::unordered_map<std::type_index, Decoder>& decoders() {
    static const auto table = [] {
        std::unordered_map<std::type_index, Decoder> t;
        for_each_message_type([&]<class M>(std::type_identity<M>) {
            t.emplace(std::type_index(typeid(M)), [](ui::Msg&& m) { return Message(std::move(m).template take<M>()); });
        });
        return t;
    }();
    return table;
}

const std::vector<MessageInfo>& infos() {
    static const auto table = [] {
        std::vector<MessageInfo> t;
        for_each_message_type([&]<class M>(std::type_identity<M>) {
            t.push_back(MessageInfo{M::kVariant, M::kName, requires { M::kChangesNothing; },
                                    []() { return Message(M{}); }});
        });
        std::sort(t.begin(), t.end(), [](const MessageInfo& a, const MessageInfo& b) { return a.number < b.number; });
        return t;
    }();
    return table;
}

}  // namespace

std::optional<Message> decode_message(ui::Msg&& message) {
    if (message.empty()) return std::nullopt;
    if (message.as<Message>()) return std::move(message).take<Message>();
    const auto& table = decoders();
    const auto it = table.find(std::type_index(message.type()));
    if (it == table.end()) return std::nullopt;
    return it->second(std::move(message));
}

std::span<const MessageInfo> message_table() { return infos(); }

}  // namespace mesk::ordra_gui
