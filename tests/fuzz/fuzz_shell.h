// A fresh shell on a headless machine for the targets that feed the shell's own files:
// C: is a small directory tree made once per process, the data directory a private one
// on a memory file system where there is one. Every wait once the script has played out
// gets a key (Esc, then Enter, in turn), so that no dialog can wait for ever; programs
// are never started, and a shell that ends itself is a finding.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/core/shell.h"

namespace vd::fuzz {

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A private temporary directory, removed when the process ends.
inline std::string scratchDir(const char* what) {
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/vdfuzz-" + what + "-XXXXXX";
    FUZZ_CHECK(::mkdtemp(tmpl.data()) != nullptr);
    static std::vector<std::string> made;
    if (made.empty())
        std::atexit([] {
            for (const std::string& d : made) {
                std::string cmd = "rm -rf '" + d + "'";
                if (std::system(cmd.c_str()) != 0) {}
            }
        });
    made.push_back(tmpl);
    return tmpl;
}

// The C: drive: files of every kind a window shows, a subdirectory, long names.
inline const std::string& driveC() {
    static const std::string root = [] {
        std::string r = scratchDir("c");
        for (const char* dir : {"/sub", "/sub/deeper", "/Long Directory Name"})
            FUZZ_CHECK(::mkdir((r + dir).c_str(), 0755) == 0);
        for (const char* file : {"/readme.txt", "/EDIT.COM", "/run.bat", "/data.dat", "/My Document.docx",
                                 "/sub/one.txt", "/sub/two.doc", "/sub/deeper/x"})
            writeFile(r + file, "some text\n");
        return r;
    }();
    return root;
}

inline const std::string& dataDir() {
    static const std::string dir = scratchDir("data");
    return dir;
}

struct HeadlessShell {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    Dos dos;
    Shell shell;
    uint32_t answeredAt = 0;
    int answers = 0;

    explicit HeadlessShell(ResidentBlock& block)
        : dos(std::vector<DriveMapEntry>{{'C', driveC(), false, false}}), shell(m, kit, dos, &block) {
        dos.selectDrive(2);
        shell.dataDir = dataDir();
        shell.exitProcess = [](int code) {
            std::fprintf(stderr, "the shell ended itself (exit code %d)\n", code);
            std::abort();
        };
        shell.startProgram = [](bool, const std::string&, const std::vector<std::string>&) { return -1; };
        hb.onWait = [this](uint32_t now, const Screen&) {
            if (!hb.scriptDone() || now <= answeredAt) return;
            FUZZ_CHECK(++answers < 2000);  // a dialog that takes no answer
            answeredAt = now + 1;
            hb.key(answeredAt, answers % 2 ? keys::Esc : keys::Enter);
        };
    }

    // Main-loop passes until the script has played out (at most `limit`), then `extra`.
    void run(int limit, int extra) {
        for (int i = 0; i < limit && !hb.scriptDone(); ++i) mainLoopPass(shell);
        for (int i = 0; i < extra; ++i) mainLoopPass(shell);
    }

    // Every object on the desktop's rows, every list and its count in step, every window
    // entry naming a live record of its kind.
    void checkConsistent() {
        const Desktop& d = shell.desk;
        FUZZ_CHECK(d.driveIconCount == static_cast<int>(d.driveIcons.size()));
        FUZZ_CHECK(d.desktopIconCount == static_cast<int>(d.desktopIcons.size()));
        FUZZ_CHECK(d.relationCount == static_cast<int>(d.relations.size()));
        FUZZ_CHECK(d.dirWindowCount == static_cast<int>(d.dirWindows.size()));
        int windows = 0, icons = 0;
        for (const auto& e : d.windowList) {
            Kit::Rect r;
            FUZZ_CHECK(kit.rectOf(e->handle, r) == 1);
            FUZZ_CHECK(r.top >= 1 && r.left >= 0 && r.bottom <= kRows - 1 && r.right <= kCols - 1);
            if (e->kind == kindDirWindow) {
                ++windows;
                FUZZ_CHECK(e->index >= 0 && e->index < d.dirWindowCount);
                FUZZ_CHECK(d.dirWindows[static_cast<size_t>(e->index)]->handle == e->handle);
            }
            if (e->kind == kindDesktopIcon) {
                ++icons;
                FUZZ_CHECK(e->index >= 0 && e->index < d.desktopIconCount);
                FUZZ_CHECK(d.desktopIcons[static_cast<size_t>(e->index)]->handle == e->handle);
            }
        }
        FUZZ_CHECK(windows == d.dirWindowCount);
        FUZZ_CHECK(icons == d.desktopIconCount);
        for (const auto& w : d.dirWindows) {
            FUZZ_CHECK(w->path.size() <= 79);
            FUZZ_CHECK(w->entryCount >= 0 && static_cast<size_t>(w->entryCount) <= w->entries.size());
        }
    }
};

} // namespace vd::fuzz
