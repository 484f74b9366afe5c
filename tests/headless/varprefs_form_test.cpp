// The preferences form on a headless screen: every setting edited by keys and written,
// Cancel writing nothing, the defaults, refused values, the mouse, the palette, and the
// preview in the chosen colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "support/temp_dir.h"
#include "varprefs/cfgfile.h"
#include "varprefs/form.h"

namespace vd::varprefs {
namespace {

constexpr uint16_t kF10 = 0x4400, kSpace = 0x3920, kPlus = 0x0D2B, kMinus = 0x0C2D;

uint16_t digit(char c) { return keyCodeForChar(static_cast<uint8_t>(c)); }

int displayOf(int setting) {
    for (int d = 0; d < kFieldCount; ++d)
        if (field(d).setting == setting) return d;
    return -1;
}

class FormTest : public ::testing::Test {
protected:
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    FormState st;
    std::vector<Settings> saved;
    std::string failWith;  // a save fails with this reason while it is set
    uint32_t t = 1;
    std::map<uint32_t, std::pair<bool, Screen>> snaps;

    void SetUp() override {
        ASSERT_TRUE(m.mouseReset());
        hb.onWait = [this](uint32_t now, const Screen& sc) {
            for (auto& [at, snap] : snaps)
                if (!snap.first && now >= at) snap = {true, sc};
        };
    }
    void keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t k : codes) hb.key(t += 2, k);
    }
    void typeDigits(const std::string& text) {
        for (char c : text) hb.key(t += 2, digit(c));
    }
    void click(int row, int col) {
        hb.click(t += 3, row, col);
        t += 2;
    }
    void moveTo(int row, int col) { hb.move(t += 3, row, col); }
    // The screen as it is once the steps so far have been seen.
    uint32_t snapNow() {
        t += 3;
        snaps[t];
        return t;
    }
    const Screen& snap(uint32_t at) {
        EXPECT_TRUE(snaps[at].first);
        return snaps[at].second;
    }
    int run() {
        return runForm(kit, st, [this](const Settings& cfg, std::string& why) {
            if (!failWith.empty()) {
                why = failWith;
                return 0;
            }
            saved.push_back(cfg);
            return 1;
        });
    }
    static std::string rowText(const Screen& sc, int row) { return sc.rowText(row, 2, 76); }
};

// Every setting: moved to by keys, changed as its kind is changed, saved; only that one
// differs from the defaults in the written file.
TEST_F(FormTest, EverySettingEditedAndWritten) {
    test::TempDir dir("vdform");
    const std::string path = dir.at("VARDECK.CFG");
    for (int d = 0; d < kFieldCount; ++d) {
        const FieldDef& f = field(d);
        st = FormState{};
        const int64_t before = settingAt(Settings{}, f.setting);
        int64_t want = 0;
        for (int k = 0; k < d; ++k) keys({keys::Down});
        switch (f.kind) {
        case Kind::Ticks: want = 9; typeDigits("9"); break;
        case Kind::Minutes: want = 30; typeDigits("30"); break;
        case Kind::Colour:
            want = f.part == Part::Fore ? 12 : f.part == Part::Back ? 96 : 42;
            typeDigits(std::to_string(want));
            break;
        case Kind::YesNo: want = before ? 0 : 1; keys({kSpace}); break;
        case Kind::Choice: want = stepped(f, before, 1); keys({kPlus}); break;
        }
        keys({kF10});
        ASSERT_EQ(runForm(kit, st, [&](const Settings& cfg, std::string& why) {
                      return writeConfiguration(path, cfg, why);
                  }),
                  1)
            << f.name;
        Settings back;
        ASSERT_EQ(loadConfiguration(path, back), 26);
        ASSERT_NE(want, before) << f.name;
        for (int s = 0; s < kSettingCount; ++s)
            EXPECT_EQ(settingAt(back, s), s == f.setting ? want : settingAt(Settings{}, s)) << f.name << " " << s;
    }
    std::system(("rm -rf '" + path.substr(0, path.rfind('/')) + "'").c_str());
}

TEST_F(FormTest, CancelSavesNothing) {
    typeDigits("9");
    keys({keys::Esc});            // drops the digits
    const uint32_t at = snapNow();
    keys({keys::Down, kSpace, keys::Esc});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(st.values.doubleClickTicks, 3);
    EXPECT_NE(rowText(snap(at), fieldRow(0)).find("Double click       3 0.16 s"), std::string::npos);

    keys({static_cast<uint16_t>(0x2E63)});  // c
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(saved.empty());
}

// Leaving after a change asks first; Esc or No goes back to the form with the change,
// Yes leaves it unsaved. The Cancel button asks the same.
TEST_F(FormTest, LeavingAfterAChangeAsksFirst) {
    constexpr uint16_t kYes = 0x1579, kNo = 0x314E;
    keys({kPlus});  // Double click 3 -> 4
    keys({keys::Esc});
    const uint32_t asked = snapNow();
    keys({keys::Esc});                 // back to the form
    keys({keys::Esc, kNo});            // asked again, No
    const uint32_t back = snapNow();
    keys({keys::Esc, keys::Enter});    // Enter takes No, where the answer starts
    click(kButtonTop + 1, button(1).left + 3);  // Cancel asks the same
    click(13, 44);                     // No, by the mouse
    keys({keys::Esc, kYes});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(saved.empty());
    const Screen& box = snap(asked);
    EXPECT_NE(box.rowText(9).find(" Discard changes? "), std::string::npos);
    EXPECT_EQ(box.rowText(11, 22, 35), "  Your changes have not been saved.");
    EXPECT_EQ(box.rowText(13, 32, 16), "[ Yes ]   [ No ]");
    EXPECT_EQ(box.at(13, 42).attr, 0x17);  // No has the focus
    const Screen& form = snap(back);
    EXPECT_EQ(form.rowText(9).find("Discard"), std::string::npos);
    EXPECT_NE(form.rowText(fieldRow(0)).find("Double click       4"), std::string::npos);
    EXPECT_EQ(st.values.doubleClickTicks, 4);

    // Digits typed and not yet taken count as a change for the Cancel button; once the
    // value is back as it was, leaving does not ask.
    st = FormState{};
    typeDigits("7");
    keys({static_cast<uint16_t>(0x2E63), kYes});  // c, Yes
    EXPECT_EQ(run(), 0);
    st = FormState{};
    keys({kPlus, kMinus, keys::Esc});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(saved.empty());
}

TEST_F(FormTest, DefaultsReplaceEveryValue) {
    st.values.desktopColor = 0x20;
    st.values.blankMinutes = 0;
    st.values.runMode = 1;
    keys({static_cast<uint16_t>(0x2064), keys::Enter});  // d, then Enter saves
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0] == Settings{});
}

TEST_F(FormTest, ValuesOutOfRangeAreRefusedWithTheReason) {
    typeDigits("50");
    keys({keys::Enter});
    const uint32_t refused = snapNow();
    typeDigits("40");
    keys({keys::Tab});            // refused again: stays on the field
    typeDigits("12");
    keys({keys::Tab});
    keys({kMinus, kMinus, kMinus, kMinus});  // Drag delay 3 -> 1, held at 1
    keys({kF10});
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].doubleClickTicks, 12);
    EXPECT_EQ(saved[0].dragDelayTicks, 1);
    const Screen& sc = snap(refused);
    EXPECT_EQ(sc.rowText(kMessageRow, 2, 44), "Refused 50: Double click takes 1 to 36 ticks");
    EXPECT_EQ(sc.at(kMessageRow, 2).attr, 0x4F);
    EXPECT_NE(sc.rowText(fieldRow(0)).find("Double click       3"), std::string::npos);
}

// A digit past the widest value a field takes is refused at once with its range; the
// digits do not silently make a smaller number.
TEST_F(FormTest, ADigitTooManyIsRefusedWithTheRange) {
    const int blank = displayOf(19), desktop = displayOf(4);
    for (int k = 0; k < blank; ++k) keys({keys::Down});
    typeDigits("9999");
    const uint32_t refused = snapNow();
    keys({keys::Home});
    for (int k = 0; k < desktop; ++k) keys({keys::Down});
    typeDigits("2550");
    const uint32_t colour = snapNow();
    keys({kF10});
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].blankMinutes, 5u);
    EXPECT_EQ(saved[0].desktopColor, 0x1F);
    EXPECT_EQ(snap(refused).rowText(kMessageRow, 2, 48), "Refused 9999: Blank after takes 0 to 999 minutes");
    EXPECT_NE(snap(refused).rowText(fieldRow(blank)).find("Blank after        5 min"), std::string::npos);
    EXPECT_EQ(snap(colour).rowText(kMessageRow, 2, 36), "Refused 2550: Desktop takes 0 to 255");
}

TEST_F(FormTest, SaveFailureIsShownAndTheFormStays) {
    failWith = "Could not write /x/VARDECK.CFG: No space left on device";
    keys({kF10});
    const uint32_t at = snapNow();
    keys({keys::Esc});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rowText(snap(at), kMessageRow).substr(0, failWith.size()), failWith);
}

TEST_F(FormTest, TheMouseEditsAndChoosesButtons) {
    const int clock = displayOf(21), sort = displayOf(3), blank = displayOf(19);
    moveTo(fieldRow(blank), fieldLeft(blank) + 2);
    const uint32_t pointed = snapNow();
    click(fieldRow(clock), fieldLeft(clock) + kValueOffset + 1);  // Show clock: Yes -> No
    click(fieldRow(sort), fieldLeft(sort) + kValueOffset);        // Sort order: Name -> Date
    click(fieldRow(sort), fieldLeft(sort) + 3);                   // the name only selects
    const uint32_t clicked = snapNow();
    click(kButtonTop + 1, button(0).left + 3);                    // Save
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].showClock, 0);
    EXPECT_EQ(saved[0].defaultSortOrder, 2);
    EXPECT_EQ(st.current, sort);
    EXPECT_EQ(rowText(snap(pointed), kHelpRow).substr(0, 30), std::string(field(blank).help).substr(0, 30));
    // The selected row shows as a bar; the preview's clock has gone.
    const Screen& sc = snap(clicked);
    EXPECT_EQ(sc.at(fieldRow(sort), fieldLeft(sort) + 1).attr, 0x17);
    EXPECT_EQ(sc.rowText(kPreviewTop, kPreviewLeft + 13, 7), "       ");

    click(kButtonTop + 1, button(1).left + 3);                    // Cancel
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(FormTest, ThePaletteChoosesColours) {
    const int desktop = displayOf(4), files = displayOf(11);
    keys({keys::Down, keys::Down, keys::Down});  // Desktop, 0x1F
    keys({kSpace, keys::Right, keys::Down, keys::Right, keys::Enter});  // white -> black, blue -> green
    const uint32_t chosen = snapNow();
    keys({kSpace, keys::Left, keys::Esc});       // left: no change
    // Files (a foreground only): Down goes from the foreground straight to blink.
    for (int k = desktop; k < files; ++k) keys({keys::Down});
    keys({kSpace, keys::Right, keys::Down, kSpace, keys::Enter});  // blue -> green, blinking
    keys({kF10});
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].desktopColor, 0x20);
    EXPECT_EQ(saved[0].defaultFileColor, 0x82);
    const Screen& sc = snap(chosen);
    // The sample beside the value and the preview's desktop in the new colour.
    EXPECT_EQ(sc.rowText(fieldRow(desktop), fieldLeft(desktop) + kValueOffset, 3), " 32");
    EXPECT_EQ(sc.at(fieldRow(desktop), fieldLeft(desktop) + kValueOffset + 5).attr, 0x20);
    EXPECT_EQ(sc.at(kPreviewTop + 1, kPreviewLeft).attr, 0x20);
}

// The palette of the desktop colour: a click on the value opens it; the swatches, the
// blink switch and OK take clicks (the palette lies at rows 6-17, columns 12-67).
TEST_F(FormTest, ThePaletteTakesClicks) {
    const int desktop = displayOf(4);
    click(fieldRow(desktop), fieldLeft(desktop) + kValueOffset + 5);
    const uint32_t open = snapNow();
    click(9, 12 + 1 + 2 + 3 * 14);  // foreground 14, yellow
    click(12, 12 + 1 + 2 + 3 * 4);  // background 4, red
    click(14, 15);                  // blink
    click(16, 16);                  // OK
    keys({kF10});
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].desktopColor, 0xCE);
    const Screen& sc = snap(open);
    EXPECT_NE(sc.rowText(6).find(" Colour: Desktop "), std::string::npos);
    EXPECT_EQ(sc.at(9, 15 + 3 * 14).attr, 14);    // a swatch in its own colour
    EXPECT_EQ(sc.at(12, 15 + 3 * 4).attr, 0x40);
    EXPECT_EQ(sc.at(10, 15 + 3 * 15).ch, 0x1E);   // the mark under white, the colour now
}

}  // namespace
}  // namespace vd::varprefs
