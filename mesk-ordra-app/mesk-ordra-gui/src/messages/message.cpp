// What needs the whole message set: the number and name of a Message, the
// decode table that turns the bare structs widgets and tasks carry into
// Message values, and the table of every message. The rows of both tables
// are built in the parts of message_rows, which compile apart.
#include "messages/message.hpp"
#include "messages/message_rows.hpp"

#include <algorithm>
#include <array>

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

Message::Message(const Message&) = default;
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(const Message&) = default;
Message& Message::operator=(Message&&) noexcept = default;
Message::~Message() = default;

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

// Both tables, built once from the parts of message_rows.
const message_rows::Rows& rows() {
    static const auto table = [] {
        static_assert(message_rows::kParts == 4);
        message_rows::Rows r;
        message_rows::add<0>(r);
        message_rows::add<1>(r);
        message_rows::add<2>(r);
        message_rows::add<3>(r);
        std::sort(r.infos.begin(), r.infos.end(),
                  [](const MessageInfo& a, const MessageInfo& b) { return a.number < b.number; });
        return r;
    }();
    return table;
}

}  // namespace

std::optional<Message> decode_message(ui::Msg&& message) {
    if (message.empty()) return std::nullopt;
    if (message.as<Message>()) return std::move(message).take<Message>();
    const auto& table = rows().decoders;
    const auto it = table.find(std::type_index(message.type()));
    if (it == table.end()) return std::nullopt;
    return it->second(std::move(message));
}

std::span<const MessageInfo> message_table() { return rows().infos; }

}  // namespace mesk::ordra_gui
