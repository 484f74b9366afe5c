// The desktop file reader on any bytes: a shell starts with them as its VARDECK.DSK, the
// way the launcher's first start finds it. Whatever loads must make a consistent desktop
// on the screen's rows, survive a pass of the main loop, and save as a temporary desktop
// that the next start of the shell (a restart after a program run) loads back to the
// same text. The one exception is the active object: the file names it by its position,
// and where objects overlap the position names the front-most of them.
#include <string>

#include "fuzz_shell.h"
#include "shell/persist/persist.h"
#include "shell/settings/settings.h"

namespace {

std::string startAndSave(vd::ResidentBlock& block) {
    vd::fuzz::HeadlessShell s(block);
    vd::startShell(s.shell);
    s.checkConsistent();
    s.run(0, 1);
    s.checkConsistent();
    FUZZ_CHECK(vd::saveDesktop(s.shell, vd::DesktopFile::temporary) == 1);
    return vd::fuzz::readFile(vd::desktopFilePath(s.shell, vd::DesktopFile::temporary));
}

// The text without the active object's position: "... LEFT TOP PAUSE " ends it.
std::string withoutActivePosition(const std::string& text) {
    size_t ends[4];
    size_t p = text.size();
    for (size_t& end : ends) {
        if (p == 0 || (p = text.find_last_of(" \n", p - 1)) == std::string::npos) return text;
        end = p;
    }
    return text.substr(0, ends[3] + 1) + text.substr(ends[1] + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = vd::fuzz::dataDir();
    static bool configured = false;
    if (!configured) {
        vd::fuzz::writeFile(dir + "/VARDECK.CFG", vd::formatConfiguration(vd::Settings{}));
        configured = true;
    }
    vd::fuzz::writeFile(dir + "/VARDECK.DSK", std::string(reinterpret_cast<const char*>(data), size));

    vd::ResidentBlock block{};
    const std::string saved = startAndSave(block);
    FUZZ_CHECK(block.restarted == 1);
    const std::string again = startAndSave(block);
    FUZZ_CHECK(withoutActivePosition(again) == withoutActivePosition(saved));
    return 0;
}
