#pragma once
// Messages of one handler group: drawing scripts and the script generator (handled in panels/script/update.cpp,
// which hands the generator's messages to panels/ai_script/update.cpp).

#include "messages/common.hpp"
#include <expected>

namespace mesk::ordra_gui {

namespace msg {

struct RunScript { MESK_MESSAGE(334, RunScript); };
struct ClearScript { MESK_MESSAGE(335, ClearScript); };
struct ScriptGenPromptChanged {
    MESK_MESSAGE(352, ScriptGenPromptChanged);
    std::string text;
};
struct ScriptGenProviderSelected {
    MESK_MESSAGE(353, ScriptGenProviderSelected);
    std::string text;
};
struct ScriptGenModelChanged {
    MESK_MESSAGE(354, ScriptGenModelChanged);
    std::string text;
};
struct ScriptGenUrlChanged {
    MESK_MESSAGE(355, ScriptGenUrlChanged);
    std::string text;
};
struct GenerateScript { MESK_MESSAGE(356, GenerateScript); };
struct RunGeneratedScript { MESK_MESSAGE(357, RunGeneratedScript); };
struct SendGeneratedScriptToPanel { MESK_MESSAGE(358, SendGeneratedScriptToPanel); };
struct CopyGeneratedScript { MESK_MESSAGE(359, CopyGeneratedScript); };
struct ClearScriptGenerator { MESK_MESSAGE(360, ClearScriptGenerator); };
struct ScriptGenerated {
    MESK_MESSAGE(361, ScriptGenerated);
    std::expected<std::string, std::string> result;
    std::uint64_t request = 0;  // the generation it answers (App::ai_script_request)
};

}  // namespace msg

namespace group {
using Scripts = std::variant<msg::RunScript, msg::ClearScript, msg::ScriptGenPromptChanged, msg::ScriptGenProviderSelected, msg::ScriptGenModelChanged, msg::ScriptGenUrlChanged, msg::GenerateScript, msg::RunGeneratedScript, msg::SendGeneratedScriptToPanel, msg::CopyGeneratedScript, msg::ClearScriptGenerator, msg::ScriptGenerated>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Scripts& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
