// The AI Script Generator: its fields, the one generation request at a time
// (Clear drops its result), and what it does with the generated script: run
// it, hand it to the Script panel or copy it.
#include "panels/ai_script/update.hpp"
#include "panels/ai_script/view.hpp"

#include "app/handlers.hpp"
#include "panels/ai_assistant/ai_tasks.hpp"
#include "panels/script/run.hpp"
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

#include <mesk/assistant/provider.hpp>
#include <mesk/script/parser.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::panels::ai_script {

namespace {

struct ProviderDefaults {
    std::string_view id;
    assistant::AiProvider provider;
    std::string_view model;
};

constexpr ProviderDefaults kProviders[] = {
    {"ollama", assistant::AiProvider::Ollama, "qwen2.5:7b"},
    {"claude", assistant::AiProvider::Claude, "claude-sonnet-4-20250514"},
    {"openai", assistant::AiProvider::OpenAI, "gpt-4o"},
};

}  // namespace

ui::Task update(App& app, msg::ScriptGenPromptChanged& m) {
    return handlers::assign(app, &App::ai_script_prompt, std::move(m.text));
}

ui::Task update(App& app, msg::ScriptGenProviderSelected& m) {
    // Only the exact ids bring their defaults; what was typed is replaced.
    for (const auto& p : kProviders) {
        if (p.id != m.text) continue;
        app.ai_script_base_url = std::string(assistant::provider_default_base(p.provider));
        app.ai_script_model = std::string(p.model);
    }
    app.ai_script_provider = std::move(m.text);
    return app.finish_update();
}

ui::Task update(App& app, msg::ScriptGenModelChanged& m) {
    return handlers::assign(app, &App::ai_script_model, std::move(m.text));
}

ui::Task update(App& app, msg::ScriptGenUrlChanged& m) {
    return handlers::assign(app, &App::ai_script_base_url, std::move(m.text));
}

ui::Task update(App& app, msg::GenerateScript&) {
    if (app.ai_script_generating || mesk::text::trim(app.ai_script_prompt).empty()) return app.finish_update();
    app.ai_script_generating = true;
    app.ai_script_error.reset();
    app.ai_script_status.reset();
    app.ai_script_output.clear();
    const std::uint64_t request = ++app.ai_script_request;
    // The request takes copies: later edits of the fields do not reach it.
    return ai_script_request_task(app.ai_script_provider, {app.ai_script_base_url, app.ai_script_model},
                                  app.ai_script_prompt, [request](assistant::ai_script::ScriptResult r) {
                                      msg::ScriptGenerated done;
                                      if (r.ok) done.result = std::move(r.text);
                                      else done.result = std::unexpected(std::move(r.text));
                                      done.request = request;
                                      return ui::Msg(std::move(done));
                                  });
}

ui::Task update(App& app, msg::ScriptGenerated& m) {
    if (m.request != app.ai_script_request) {
        log::debug(kAppLogTarget, "Dropped the result of a cleared script generation");
        return app.finish_update();
    }
    app.ai_script_generating = false;
    if (m.result) {
        app.ai_script_output = std::move(*m.result);
        app.ai_script_status = "Generated script validated and is ready to run.";
    } else {
        app.ai_script_error = std::move(m.result.error());
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::RunGeneratedScript&) {
    if (app.ai_script_output.empty()) return app.finish_update();
    auto commands = mesk::script::parser::parse_script(app.ai_script_output);
    if (!commands) {
        app.ai_script_error = std::move(commands.error());
        return app.finish_update();
    }
    app.ai_script_error.reset();
    const std::size_t count = commands->size();
    return panels::script::start_on_active_document(
        app, std::move(*commands), [count](App& a, const std::expected<void, std::string>& ran) {
            if (ran) {
                a.ai_script_status = fmt::format("Executed {} validated script actions.", count);
            } else {
                a.ai_script_status.reset();
                a.ai_script_error = ran.error();
            }
        });
}

ui::Task update(App& app, msg::SendGeneratedScriptToPanel&) {
    if (app.ai_script_output.empty()) return app.finish_update();
    app.script_text = app.ai_script_output;
    app.script_editor = ui::TextEditorContent(app.ai_script_output);
    app.ai_script_status = "Copied generated script to the Script panel.";
    return app.finish_update();
}

ui::Task update(App& app, msg::CopyGeneratedScript&) {
    if (app.ai_script_output.empty()) return app.finish_update();
    // The note is set before the copy is done.
    app.ai_script_status = "Copied generated script to the system clipboard.";
    return clipboard_write_task(app.ai_script_output);
}

ui::Task update(App& app, msg::ClearScriptGenerator&) {
    // A running request is let finish, but its result no longer shows: the
    // panel stays empty, or shows what a new generation gives.
    ++app.ai_script_request;
    app.ai_script_prompt.clear();
    app.ai_script_output.clear();
    app.ai_script_error.reset();
    app.ai_script_status.reset();
    app.ai_script_generating = false;
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::panels::ai_script
