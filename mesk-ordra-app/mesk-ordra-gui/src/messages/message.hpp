#pragma once
// The whole message set: one variant per handler group, and Message, which
// holds any message of any group. Costly to compile: only the dispatcher
// (app/update.cpp), messages/message.cpp and tests that build Message values
// include it; everything else includes the one group header it needs and
// passes the bare struct.

#include "messages/all.hpp"

#include <mesk/ui/message.hpp>

#include <span>
#include <type_traits>
#include <utility>

namespace mesk::ordra_gui {

using MessageGroups = std::variant<group::ToolChoice, group::Colours, group::Painting, group::Ticks, group::History, group::CanvasView, group::ToolDrags, group::ScriptText, group::Layers, group::Masks, group::Rename, group::TextEdit, group::TextSettings, group::TextBox, group::Adjustments, group::LayerStyles, group::ColourPicker, group::LiveFilters, group::Viewer, group::Brushes, group::ToolSettings, group::CustomBrushes, group::Clone, group::VectorSettings, group::Preferences, group::DockProfiles, group::EscapeTouch, group::Selection, group::Transform, group::Dialogs, group::ImageDialogs, group::Shapes, group::SvgEditor, group::Files, group::Menus, group::Window, group::Clipboard, group::Dock, group::Scripts, group::Chat, group::Tasks>;
namespace detail {
template <class M, class V>
struct in_variant : std::false_type {};
template <class M, class... Ts>
struct in_variant<M, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<M, Ts> || ...)> {};

template <class M, class Groups>
struct group_index;
template <class M, class... Gs>
struct group_index<M, std::variant<Gs...>> {
    static constexpr std::size_t find() {
        constexpr bool hits[] = {in_variant<M, Gs>::value...};
        for (std::size_t i = 0; i < sizeof...(Gs); ++i)
            if (hits[i]) return i;
        return sizeof...(Gs);
    }
    static constexpr std::size_t value = find();
};
}  // namespace detail

// A message of any group.
template <class M>
concept AnyMessage = detail::group_index<M, MessageGroups>::value < std::variant_size_v<MessageGroups>;

class Message {
public:
    template <AnyMessage M>
    Message(M m)  // NOLINT(google-explicit-constructor): messages convert like the variant they wrap
        : groups_(std::in_place_index<detail::group_index<M, MessageGroups>::value>, std::in_place_type<M>,
                  std::move(m)) {}

    // Defined once in message.cpp: inline, every file that keeps or copies a
    // Message would instantiate these over all the groups' alternatives.
    Message(const Message&);
    Message(Message&&) noexcept;
    Message& operator=(const Message&);
    Message& operator=(Message&&) noexcept;
    ~Message();

    // Calls f with the message struct itself.
    template <class F>
    decltype(auto) visit(F&& f) {
        return std::visit([&](auto& g) -> decltype(auto) { return std::visit(f, g); }, groups_);
    }
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit([&](const auto& g) -> decltype(auto) { return std::visit(f, g); }, groups_);
    }

    // The message's fixed number, the key of the dispatch.
    std::uint32_t number() const;
    std::string_view name() const;
    // True for the messages that the shared do-nothing handler takes.
    bool changes_nothing() const;

    template <AnyMessage M>
    M* get_if() {
        auto* g = std::get_if<detail::group_index<M, MessageGroups>::value>(&groups_);
        return g ? std::get_if<M>(g) : nullptr;
    }
    template <AnyMessage M>
    const M* get_if() const {
        auto* g = std::get_if<detail::group_index<M, MessageGroups>::value>(&groups_);
        return g ? std::get_if<M>(g) : nullptr;
    }
    template <AnyMessage M>
    bool holds() const {
        return get_if<M>() != nullptr;
    }

    // The message as its handler group's variant.
    MessageGroups& groups() { return groups_; }
    const MessageGroups& groups() const { return groups_; }

private:
    MessageGroups groups_;
};

// Turns a type-erased message from a widget, timer or task into a Message:
// the bare struct of any group, or a Message itself. None for a type that is
// no message of this application.
std::optional<Message> decode_message(ui::Msg&& message);

// One row per message, in number order: for tests and tools that walk every
// message without instantiating the whole set themselves.
struct MessageInfo {
    std::uint32_t number = 0;
    std::string_view name;
    bool changes_nothing = false;
    Message (*make_default)() = nullptr;
};
std::span<const MessageInfo> message_table();

}  // namespace mesk::ordra_gui
