#pragma once
// The per-message rows of the decode table and of the message table. Making
// a row instantiates the message's whole construction path, so the rows are
// built in parts, each compiled in its own file (message_rows_<n>.cpp), and
// message.cpp only joins them.

#include "messages/message.hpp"

#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::message_rows {

using Decoder = Message (*)(ui::Msg&&);

struct Rows {
    std::unordered_map<std::type_index, Decoder> decoders;
    std::vector<MessageInfo> infos;
};

inline constexpr std::size_t kParts = 4;
inline constexpr std::size_t kGroups = std::variant_size_v<MessageGroups>;

// Adds the rows of every message of the groups [Part * G / kParts,
// (Part + 1) * G / kParts) of the G groups.
template <std::size_t Part>
void add(Rows& rows) {
    constexpr std::size_t begin = Part * kGroups / kParts;
    constexpr std::size_t end = (Part + 1) * kGroups / kParts;
    [&]<std::size_t... G>(std::index_sequence<G...>) {
        (
            [&]<class Group>(std::type_identity<Group>) {
                [&]<std::size_t... M>(std::index_sequence<M...>) {
                    (
                        [&]<class Msg>(std::type_identity<Msg>) {
                            rows.decoders.emplace(std::type_index(typeid(Msg)), [](ui::Msg&& m) {
                                return Message(std::move(m).template take<Msg>());
                            });
                            rows.infos.push_back(MessageInfo{Msg::kVariant, Msg::kName,
                                                             requires { Msg::kChangesNothing; },
                                                             []() { return Message(Msg{}); }});
                        }(std::type_identity<std::variant_alternative_t<M, Group>>{}),
                        ...);
                }(std::make_index_sequence<std::variant_size_v<Group>>{});
            }(std::type_identity<std::variant_alternative_t<begin + G, MessageGroups>>{}),
            ...);
    }(std::make_index_sequence<end - begin>{});
}

extern template void add<0>(Rows&);
extern template void add<1>(Rows&);
extern template void add<2>(Rows&);
extern template void add<3>(Rows&);

}  // namespace mesk::ordra_gui::message_rows
