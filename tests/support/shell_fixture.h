// A fresh shell on a headless machine: temporary drives, a temporary data directory,
// a resident block in memory shared with forked children (so fatal paths can be run
// in death tests and their `quit` read back), scripted input on a virtual clock.
#pragma once
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/core/shell.h"
#include "support/box_answers.h"
#include "support/temp_dir.h"

namespace vd::test {

// The settings file holding the built-in defaults, so start-up finds one: the file the
// end-to-end tests give the programs too.
inline std::string defaultConfig() {
    const std::string path = VD_TEST_SUPPORT_DIR "/default-settings.cfg";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) throw std::runtime_error("the default settings are not in " + path);
    return text;
}

class ShellTest : public ::testing::Test {
protected:
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    TempDir cdrive, data;
    std::unique_ptr<Dos> dos;
    ResidentBlock* block = nullptr;
    std::unique_ptr<Shell> shell;

    void SetUp() override {
        void* p = mmap(nullptr, sizeof(ResidentBlock), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        block = static_cast<ResidentBlock*>(p);
        std::memset(block, 0, sizeof *block);
        data.write("VARDECK.CFG", defaultConfig());
    }
    void TearDown() override { munmap(block, sizeof(ResidentBlock)); }

    // The drive map: C: is the temporary directory unless the test gives its own.
    void makeShell(std::vector<DriveMapEntry> map = {}) {
        if (map.empty()) map.push_back(DriveMapEntry{'C', cdrive.path, false});
        int current = map.front().letter - 'A';
        for (const auto& d : map)
            if (d.letter == 'C') current = 2;
        dos = std::make_unique<Dos>(map);
        dos->selectDrive(current);
        shell = std::make_unique<Shell>(m, kit, *dos, block);
        shell->dataDir = data.path;
        // A first start's desktop without the viewer's relations: the empty one the other
        // tests start from.
        shell->firstStartRelations = false;
    }
    void start(std::vector<DriveMapEntry> map = {}) {
        if (!shell) makeShell(std::move(map));
        startShell(*shell);
    }
    // Main-loop passes until the script is used up, then a few more.
    void run(int extraPasses = 3) {
        while (!hb.scriptDone()) mainLoopPass(*shell);
        for (int i = 0; i < extraPasses; ++i) mainLoopPass(*shell);
    }
    // Passes until the virtual clock reaches `tick`.
    void runUntil(uint32_t tick) {
        while (hb.ticks() < tick) mainLoopPass(*shell);
    }

    // Every problem box that comes up is recorded (its message, without the frame) and
    // acknowledged with Enter, once the script has played out.
    BoxAnswers boxAnswers;
    std::vector<std::string>& problems = boxAnswers.problems;
    void answerProblemBoxes() {
        boxAnswers.afterScript = true;
        hb.onWait = [this](uint32_t now, const Screen& sc) { boxAnswers.watch(hb, kit, now, sc); };
    }

    // Runs `body` (a box, say) and gives back what it returns; `first` gets the screen its
    // first wait showed.
    template <typename Body>
    auto keepingFirstScreen(Screen& first, Body&& body) {
        bool seen = false;
        hb.onWait = [&](uint32_t, const Screen& screen) {
            if (!seen) first = screen;
            seen = true;
        };
        auto result = body();
        hb.onWait = nullptr;
        return result;
    }

    const Cell& cell(int row, int col) const { return m.screen.at(row, col); }
    std::string text(int row, int col, int len) const { return m.screen.rowText(row, col, len); }
    uint8_t attr(int row, int col) const { return m.screen.at(row, col).attr; }
};

} // namespace vd::test
