// The viewer as a user meets it, on frames of the terminal's size: moving, the status
// row, wrapping, search with its hits marked, going to a line, the hex view of a binary
// file, following a file that grows and one that shrinks, and nothing of the file's
// bytes reaching the terminal as a control sequence.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/kit.h"
#include "support/temp_dir.h"
#include "varview/viewer.h"

namespace vd::varview {
namespace {

struct Shown {
    test::TempDir dir{"varview"};
    std::string path;
    FileSource src;
    Colors colors;
    std::unique_ptr<Viewer> v;
    int rows, cols;

    explicit Shown(const std::string& content, int r = 25, int c = 80) : rows(r), cols(c) {
        path = dir.write("SHOWN.TXT", content);
        std::string why;
        EXPECT_TRUE(src.open(path, why)) << why;
        v = std::make_unique<Viewer>(src, "SHOWN.TXT", colors, true);
    }
    Frame frame() {
        Frame f(rows, cols);
        v->draw(f);
        return f;
    }
    std::string row(int r) {
        std::string t = frame().rowText(r);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    void keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t k : codes) v->key(k);
    }
    void type(const std::string& text) {
        for (char c : text) v->key(keyCodeForChar(static_cast<uint8_t>(c)));
    }
};

std::string numbered(int lines) {
    std::string s;
    for (int i = 1; i <= lines; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(VarviewViewer, MovesAndSaysWhere) {
    Shown s(numbered(100));
    EXPECT_EQ(s.row(1), "line 1");
    EXPECT_NE(s.row(0).find("SHOWN.TXT"), std::string::npos);
    EXPECT_NE(s.row(0).find("Line 1 "), std::string::npos);
    struct Step {
        uint16_t key;
        const char* top;
        const char* status;
    } steps[] = {
        {keys::Down, "line 2", "Line 2 "},     {keys::PgDn, "line 25", "Line 25 "},
        {keys::End, "line 78", "100%"},        {keys::Down, "line 78", "100%"},
        {keys::PgUp, "line 55", "Line 55 "},   {keys::Home, "line 1", " 22%"},
        {keys::Up, "line 1", "Line 1 "},
    };
    for (const Step& st : steps) {
        s.v->key(st.key);
        EXPECT_EQ(s.row(1), st.top) << st.key;
        EXPECT_NE(s.row(0).find(st.status), std::string::npos) << s.row(0);
    }
    EXPECT_EQ(s.row(23), "line 23");
    s.v->wheel(2);
    EXPECT_EQ(s.row(1), "line 7");
    s.type("g42\r");
    EXPECT_EQ(s.row(1), "line 42");
    EXPECT_FALSE(s.v->key(keys::Esc));
    EXPECT_FALSE(s.v->key(keyCodeForChar('q')));
}

TEST(VarviewViewer, FollowsTheTerminalsSizeAndWraps) {
    const std::string longLine(150, 'a');
    Shown s(longLine + "\nshort\n", 10, 60);
    EXPECT_EQ(s.row(1), std::string(60, 'a'));
    EXPECT_EQ(s.row(3), std::string(30, 'a'));
    EXPECT_EQ(s.row(4), "short");
    s.type("w");  // cut
    EXPECT_EQ(s.row(2), "short");
    s.v->key(keys::Right);
    EXPECT_EQ(s.row(1), std::string(60, 'a'));
    s.rows = 30;
    s.cols = 132;
    s.type("w");
    EXPECT_EQ(s.row(1), std::string(132, 'a'));
    EXPECT_EQ(s.row(2), std::string(18, 'a'));
    EXPECT_EQ(s.frame().rows(), 30);
}

TEST(VarviewViewer, FindsBothWaysAndMarksTheHits) {
    Shown s(numbered(300));
    s.type("/line 15\r");
    EXPECT_EQ(s.row(1), "line 15");
    Frame f = s.frame();
    EXPECT_EQ(f.at(1, 0).attr, s.colors.hit);
    EXPECT_EQ(f.at(1, 6).attr, s.colors.hit);
    EXPECT_EQ(f.at(1, 7).attr, s.colors.text);
    EXPECT_EQ(f.at(2, 0).attr, s.colors.text);  // line 16
    s.type("n");
    EXPECT_EQ(s.row(1), "line 150");
    s.type("n");
    EXPECT_EQ(s.row(1), "line 151");
    s.type("N");
    EXPECT_EQ(s.row(1), "line 150");
    s.v->key(keys::End);
    s.type("?LINE 2\r");  // a capital: exact case, so nothing
    EXPECT_EQ(s.row(24).find("Not found"), 1u);
    s.type("?line 2\r");
    EXPECT_EQ(s.row(1), "line 277");  // the last match before the screen's first byte
}

TEST(VarviewViewer, BinaryFilesInHex) {
    std::string bin("\x7f" "ELF\0\0\x1b[2J", 10);
    bin += numbered(3);
    Shown s(bin);
    EXPECT_EQ(s.v->mode(), ViewMode::Hex);
    EXPECT_EQ(s.row(1).substr(0, 33), "00000000  7F 45 4C 46 00 00 1B 5B");
    EXPECT_NE(s.row(0).find("Hex"), std::string::npos);
    s.type("x");
    EXPECT_EQ(s.v->mode(), ViewMode::Text);
    EXPECT_EQ(s.row(2), "line 2");
    s.v->key(keys::F4);
    EXPECT_EQ(s.v->mode(), ViewMode::Hex);
}

TEST(VarviewViewer, FollowsGrowthAndSurvivesShrinking) {
    Shown s(numbered(50));
    s.type("f");
    EXPECT_TRUE(s.v->following());
    EXPECT_EQ(s.row(23), "line 50");
    std::ofstream(s.path, std::ios::app) << "line 51\n";
    EXPECT_TRUE(s.v->checkFile());
    EXPECT_EQ(s.row(23), "line 51");
    s.type("f");
    ASSERT_EQ(::truncate(s.path.c_str(), 30), 0);  // "line 1" to "li" of "line 5"
    EXPECT_TRUE(s.v->checkFile());
    EXPECT_EQ(s.row(1), "line 1");
    EXPECT_EQ(s.row(5), "li");
    ASSERT_EQ(::truncate(s.path.c_str(), 0), 0);
    s.v->checkFile();
    EXPECT_EQ(s.row(1), "");
    EXPECT_NE(s.row(0).find("100%"), std::string::npos);
}

TEST(VarviewViewer, NoControlSequenceOfTheFileReachesTheTerminal) {
    // Escape sequences, C1 controls (as UTF-8 and as raw bytes), bell, backspace, CR.
    Shown s("\x1b]0;title\x07\x1b[2J\xC2\x9B" "31m\r\b\x9b\x90\n\x1b" "c\n");
    for (bool hex : {false, true}) {
        if (hex) s.type("x");
        FrameRenderer r(ColorMode::kColors16);
        std::string out;
        r.render(s.frame(), out);
        // What the renderer writes itself: CSI sequences of digits and ';' ending in
        // H, J, m or r, and "\x1b[?6l". Nothing else may hold ESC or a C0 or C1 control.
        for (size_t i = 0; i < out.size(); ++i) {
            const auto c = static_cast<unsigned char>(out[i]);
            if (c == 0x1b) {
                ASSERT_EQ(out[i + 1], '[') << i;
                size_t j = i + 2;
                if (out[j] == '?') ++j;
                while (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';') ++j;
                ASSERT_NE(std::string("HJmrl").find(out[j]), std::string::npos) << out.substr(i, 10);
                i = j;
                continue;
            }
            ASSERT_GE(c, 0x20) << i;
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (c == 0xC2) {
                ASSERT_FALSE(next >= 0x80 && next < 0xA0) << i;
            }
        }
    }
}

}  // namespace
}  // namespace vd::varview
