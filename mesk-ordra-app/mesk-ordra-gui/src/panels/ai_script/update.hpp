#pragma once
// The AI Script Generator's handlers. Its messages belong to the drawing
// scripts' handler group (messages/scripts.hpp), which hands them here.

#include "messages/scripts.hpp"

namespace mesk::ordra_gui::panels::ai_script {

ui::Task update(App& app, msg::ScriptGenPromptChanged& m);
ui::Task update(App& app, msg::ScriptGenProviderSelected& m);
ui::Task update(App& app, msg::ScriptGenModelChanged& m);
ui::Task update(App& app, msg::ScriptGenUrlChanged& m);
ui::Task update(App& app, msg::GenerateScript& m);
ui::Task update(App& app, msg::RunGeneratedScript& m);
ui::Task update(App& app, msg::SendGeneratedScriptToPanel& m);
ui::Task update(App& app, msg::CopyGeneratedScript& m);
ui::Task update(App& app, msg::ClearScriptGenerator& m);
ui::Task update(App& app, msg::ScriptGenerated& m);

}  // namespace mesk::ordra_gui::panels::ai_script
