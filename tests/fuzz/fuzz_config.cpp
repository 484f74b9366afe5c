// The configuration file reader on any bytes, then a shell started with that file as its
// VARDECK.CFG and driven through the commands whose look the settings decide: a drive
// window opened by a double click and by Ins, every sort order and view, the menus, the
// About box, scrolling, and idle for the clock and (when it is set to a minute) the
// blanker.
#include <string>

#include "fuzz_shell.h"
#include "shell/persist/persist.h"
#include "shell/persist/settings.h"

namespace {

void script(vd::HeadlessBackend& hb, const vd::Settings& cfg) {
    using namespace vd::keys;
    uint32_t t = hb.ticks() + 2;
    hb.click(t, 23, 7);  // the C: drive icon, twice: a double click under most settings
    hb.click(t += 2, 23, 7);
    for (uint16_t k : {Ins, uint16_t(0x3B00), uint16_t(0x3C00), uint16_t(0x3D00), uint16_t(0x3E00),
                       uint16_t(0x3F00), uint16_t(0x1F00), uint16_t(0x2000), uint16_t(0x2E00), Down, End,
                       uint16_t(0x3920), Home, uint16_t(0x353F), Esc})
        hb.key(t += 3, k);
    hb.click(t += 3, 7, 10);     // an entry of the window opened first
    hb.press(t += 6, 17, 20);    // held on the lower border: scrolling
    hb.release(t += 30, 17, 20);
    for (int col : {2, 12, 24, 36, 48}) hb.move(t += 10, 0, col);  // each menu opens on hover
    hb.move(t += 10, 12, 40);
    hb.key(t += 40, 0x5300);     // Del: close the active window
    // Idle for the clock; with a blanker of one minute long enough for it, then the
    // pointer wakes the screen.
    hb.move(t += cfg.blankMinutes == 1 ? 1200 : 100, 12, 41);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    vd::Settings cfg;
    const int read = vd::parseConfiguration(text, cfg);
    FUZZ_CHECK(read >= 0 && read <= vd::kSettingCount);
    // What the preferences program writes back reads as the same settings.
    vd::Settings again;
    FUZZ_CHECK(vd::parseConfiguration(vd::formatConfiguration(cfg), again) == vd::kSettingCount);
    FUZZ_CHECK(again == cfg);

    vd::fuzz::writeFile(vd::fuzz::dataDir() + "/VARDECK.CFG", text);
    vd::ResidentBlock block{};
    vd::fuzz::HeadlessShell s(block);
    vd::startShell(s.shell);
    FUZZ_CHECK(s.shell.cfg == cfg);
    s.checkConsistent();
    script(s.hb, cfg);
    s.run(20000, 3);
    s.checkConsistent();
    return 0;
}
