// The configuration file reader on any bytes, then the two programs that read the file
// with what it gave: a shell started with that file as its VARDECK.CFG and driven through
// the commands whose look the settings decide (a drive window opened by a double click
// and by Ins, every sort order and view, the menus, the About box, scrolling, and idle
// for the clock and, when it is set to a minute, the blanker); and the preferences form
// showing the settings, every field visited and some stepped, a colour palette opened,
// then saved.
#include <string>

#include "fuzz_shell.h"
#include "shell/persist/persist.h"
#include "shell/settings/settings.h"
#include "varprefs/fields.h"
#include "varprefs/form.h"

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

void preferencesForm(const vd::Settings& cfg) {
    using namespace vd::keys;
    using vd::varprefs::Kind;
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    FUZZ_CHECK(m.mouseReset());
    uint32_t t = 1;
    auto key = [&](uint16_t k) { hb.key(t += 2, k); };
    bool palette = false;
    for (int d = 0; d < vd::varprefs::kFieldCount; ++d) {
        const Kind kind = vd::varprefs::field(d).kind;
        if (kind == Kind::Colour && !palette) {
            key(0x3920);  // Space: the palette, a colour across and below, taken
            key(Right);
            key(Down);
            key(Enter);
            palette = true;
        }
        if (d % 3 == 0) key(d % 2 ? 0x0D2B : 0x0C2D);  // + or - on every third field
        key(Down);
    }
    key(0x4400);  // F10: save
    // Should the form still wait once the script is done, Esc leaves it.
    hb.onWait = [&hb](uint32_t now, const vd::Screen&) {
        if (hb.scriptDone()) hb.key(now + 1, Esc);
    };
    // The form shows the settings as the preferences program reads them: brought into
    // the fields' bounds, each a value its field takes.
    vd::varprefs::FormState st;
    std::string changed;
    st.values = vd::varprefs::normalisedSettings(cfg, changed);
    for (int d = 0; d < vd::varprefs::kFieldCount; ++d) {
        const vd::varprefs::FieldDef& f = vd::varprefs::field(d);
        std::string why;
        FUZZ_CHECK(vd::varprefs::checkValue(f, vd::settingAt(st.values, f.setting), why) == 1);
    }
    std::string again;
    FUZZ_CHECK(vd::varprefs::normalisedSettings(st.values, again) == st.values && again.empty());
    int saves = 0;
    const int result = vd::varprefs::runForm(kit, st, [&saves](const vd::Settings& values, std::string&) {
        vd::Settings back;
        FUZZ_CHECK(vd::parseConfiguration(vd::formatConfiguration(values), back) == vd::kSettingCount);
        FUZZ_CHECK(back == values);
        ++saves;
        return 1;
    });
    FUZZ_CHECK(result == 1 && saves == 1);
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

    preferencesForm(cfg);
    return 0;
}
