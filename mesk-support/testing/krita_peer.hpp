#pragma once
// Krita as a peer in tests: a file we wrote, opened and flattened by Krita
// itself (`krita FILE --export --export-filename OUT.png`, or a script Krita
// runs, under a display of its own), read back as RGBA8. Nothing when Krita
// is not installed; the caller then skips. Link mesk-io to use it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "mesk/io/codec.hpp"
#include "mesk/support/files.hpp"

namespace mesk::testing {

inline bool krita_installed() { return std::system("command -v krita >/dev/null 2>&1") == 0; }

struct KritaRender {
    std::vector<std::uint8_t> rgba;  // empty when Krita wrote no picture
    std::uint32_t width = 0, height = 0;
    std::string log;  // what Krita printed
};

// How Krita is asked to draw a file. `Export` is its command-line export;
// `Scripted` opens the file from a script of its own, lets Krita's events run
// until the document is whole, then exports: the command-line export now and
// then saves before it has drawn a shape layer, the scripted one does not.
enum class KritaRoad { Export, Scripted };

namespace krita_detail {

// The script the scripted road runs (kritarunner calls `main`).
inline constexpr const char* kExportScript = R"(import os, time
from krita import Krita, InfoObject
from PyQt5.QtCore import QCoreApplication

def pump(rounds):
    for _ in range(rounds):
        QCoreApplication.processEvents()
        time.sleep(0.02)

def main(args=None):
    doc = Krita.instance().openDocument(os.environ["MESK_KRITA_IN"])
    if doc is None:
        return
    doc.setBatchmode(True)
    pump(50)
    doc.waitForDone()
    doc.refreshProjection()
    doc.waitForDone()
    pump(20)
    doc.exportImage(os.environ["MESK_KRITA_OUT"], InfoObject())
    doc.close()
)";

// Runs `program` in Krita's own home, one Krita at a time, under a display
// of its own when there is none, with `env` set; what it printed.
inline std::string run(const std::filesystem::path& home, const std::string& program,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv("MESK_KRITA_HOME", home.c_str(), 1);
    const std::string display = std::getenv("DISPLAY") ? "" : "xvfb-run -a -s '-screen 0 640x480x24' ";
    const std::string command =
        "flock -o \"$MESK_KRITA_HOME/.lock\" env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME "
        "HOME=\"$MESK_KRITA_HOME\" PYTHONPATH=\"$MESK_KRITA_HOME/mesk-scripts\" timeout 300 " + display + program;
    std::string log;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) log += buf;
        ::pclose(p);
    }
    for (const auto& [name, value] : env) ::unsetenv(name.c_str());
    ::unsetenv("MESK_KRITA_HOME");
    return log;
}

}  // namespace krita_detail

// Runs a Python script of our own in Krita (kritarunner calls its `main`),
// with `env` set for it; what Krita printed, or nothing when Krita is not
// installed. Scripts reach their files through the environment, never
// their text.
inline std::optional<std::string> krita_script(const std::string& module, const char* script,
                                               const std::vector<std::pair<std::string, std::string>>& env) {
    if (!krita_installed()) return std::nullopt;
    // Krita keeps its settings and resource database in a home of its own
    // that outlives the test (it takes a while to fill on the first run), and
    // runs one at a time, since test programs run side by side; the lock is
    // not handed down to the display server, which may outlive Krita.
    const auto home = std::filesystem::temp_directory_path() / "mesk-krita-peer-home";
    const auto scripts = home / "mesk-scripts";
    std::filesystem::create_directories(scripts);
    // Written whole under another name, then renamed, so a test program
    // running beside this one never reads half a script.
    const auto tmp = scripts / (module + ".py." + std::to_string(::getpid()));
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(script, f);
        std::fclose(f);
        std::filesystem::rename(tmp, scripts / (module + ".py"));
    }
    return krita_detail::run(home, "kritarunner -s " + module + " -f main 2>&1", env);
}

inline std::optional<KritaRender> krita_render(const std::filesystem::path& file, KritaRoad road = KritaRoad::Export) {
    if (!krita_installed()) return std::nullopt;
    const auto out = file.parent_path() / (file.stem().string() + "-krita-" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(out);
    const std::vector<std::pair<std::string, std::string>> env{{"MESK_KRITA_IN", file.string()},
                                                               {"MESK_KRITA_OUT", out.string()}};
    KritaRender r;
    if (road == KritaRoad::Scripted) {
        r.log = krita_script("mesk_peer_export", krita_detail::kExportScript, env).value_or("");
    } else {
        const auto home = std::filesystem::temp_directory_path() / "mesk-krita-peer-home";
        std::filesystem::create_directories(home);
        r.log = krita_detail::run(home, "krita \"$MESK_KRITA_IN\" --export --export-filename \"$MESK_KRITA_OUT\" 2>&1", env);
    }
    if (auto png = files::read_file(out, 1 << 28))
        if (auto image = io::decode_picture(*png, io::ImageFormat::Png)) {
            r.width = image->width;
            r.height = image->height;
            r.rgba.assign(image->pixels.begin(), image->pixels.end());
        }
    std::filesystem::remove(out);
    return r;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
inline int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace mesk::testing
