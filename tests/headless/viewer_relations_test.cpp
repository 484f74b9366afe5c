// The viewer on the desktop: the relations a first start brings, the viewer found beside
// the launcher (never in the current directory) whether or not a drive holds it, a
// relation of the user's coming first, Alt-V on the cursor's or the selected file, and
// the relations kept in the saved desktop.
#include "support/shell_fixture.h"

#include <limits.h>

#include "info_fixture.h"
#include "platform/process.h"
#include "shell/dispatch/dispatch.h"
#include "shell/persist/persist.h"
#include "shell/programs/relations.h"
#include "shell/programs/runprogram.h"

namespace vd::test {
namespace {

constexpr uint16_t kAltV = 0x2F00;

class ViewerTest : public InfoTest {
protected:
    std::vector<std::vector<std::string>> starts;
    std::string savedComspec;
    bool hadComspec = false;

    void SetUp() override {
        InfoTest::SetUp();
        const char* c = std::getenv("COMSPEC");
        hadComspec = c != nullptr;
        savedComspec = c ? c : "";
        ::setenv("COMSPEC", "/stand-in/varcmd", 1);
        cdrive.mkdir("DOCS");
        for (const char* f : {"DOCS/README.TXT", "DOCS/NOTES", "DOCS/DATA.JSO", "DOCS/RUN.LOG", "WP.EXE", "A.TXT"})
            cdrive.write(f, "text");
        // A program of the viewer's name where the user stands: never the one run.
        cdrive.write("VARVIEW", "#!/bin/sh\n");
        cdrive.write("DOCS/VARVIEW", "#!/bin/sh\n");
    }
    void TearDown() override {
        if (hadComspec) ::setenv("COMSPEC", savedComspec.c_str(), 1);
        else ::unsetenv("COMSPEC");
        InfoTest::TearDown();
    }
    void startFirst(std::vector<DriveMapEntry> map = {}) {
        makeShell(std::move(map));
        shell->firstStartRelations = true;
        start();
        shell->cfg.runMode = runWait;
        shell->startProgram = [this](bool, const std::string&, const std::vector<std::string>& argv) {
            starts.push_back(argv);
            return 0;
        };
    }
    static std::string viewerHost() { return findSystemProgram("varview"); }
};

TEST_F(ViewerTest, AFirstStartRelatesTextFilesToTheViewer) {
    ASSERT_FALSE(viewerHost().empty()) << "varview beside the test programs";
    startFirst();
    const std::vector<std::pair<std::string, std::string>> want = {
        {".TXT", ".LOG"}, {".MD", ".INI"}, {".CFG", ".CSV"}, {".JSO", ".XML"}, {"", ""}};
    ASSERT_EQ(shell->desk.relations.size(), want.size());
    EXPECT_EQ(shell->desk.relationCount, static_cast<int16_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const Relation& r = *shell->desk.relations[i];
        EXPECT_EQ(std::make_pair(r.extension1, r.extension2), want[i]);
        EXPECT_TRUE(isViewerRelation(r));
        EXPECT_EQ(r.pause, 0);
    }
    // Saved with the desktop in its usual form.
    ASSERT_EQ(saveDesktop(*shell, DesktopFile::saved), 1);
    std::ifstream in(data.path + "/VARDECK.DSK");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" 5 .TXT\n.LOG\nVARVIEW\n\n0 .MD\n.INI\nVARVIEW\n\n0 .CFG\n.CSV\nVARVIEW\n\n0 "
                        ".JSO\n.XML\nVARVIEW\n\n0 \n\nVARVIEW\n\n0 "),
              std::string::npos)
        << text;
}

TEST_F(ViewerTest, ASavedDesktopKeepsItsRelationsAndGetsNoMore) {
    startFirst();
    shell->desk.relations.erase(shell->desk.relations.begin());  // as Edit Relations deletes one
    shell->desk.relationCount = static_cast<int16_t>(shell->desk.relations.size());
    ASSERT_EQ(saveDesktop(*shell, DesktopFile::saved), 1);
    // The next start reads them back as they were saved, the program path empty.
    shell.reset();
    block->restarted = 0;
    startFirst();
    ASSERT_EQ(shell->desk.relations.size(), 4u);
    EXPECT_EQ(shell->desk.relations[0]->extension1, ".MD");
    for (const auto& r : shell->desk.relations) EXPECT_TRUE(isViewerRelation(*r));
}

// The viewer's directory on no drive: it is started itself with the document's host
// path; on drive D:, the interpreter is given its DOS path.
class ViewerPlaceTest : public ViewerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ViewerPlaceTest, DocumentsOpenInTheViewerBesideTheLauncher) {
    const bool onDrive = GetParam();
    const std::string viewer = viewerHost();
    ASSERT_FALSE(viewer.empty()) << "varview beside the test programs";
    std::vector<DriveMapEntry> map{{'C', cdrive.path, false}};
    if (onDrive) map.push_back({'D', viewer.substr(0, viewer.rfind('/')), false});
    startFirst(map);
    for (const char* name : {"README.TXT", "NOTES", "DATA.JSO", "RUN.LOG"}) {
        starts.clear();
        runProgram(*shell, "C:\\DOCS\\*.*", name, " ");
        ASSERT_EQ(starts.size(), 1u) << name;
        char real[PATH_MAX];
        const std::string doc = ::realpath(cdrive.at(std::string("DOCS/") + name).c_str(), real) ? real : "";
        const std::vector<std::string> want =
            onDrive ? std::vector<std::string>{"/stand-in/varcmd", "/c", "D:\\VARVIEW C:\\DOCS\\" + std::string(name)}
                    : std::vector<std::string>{viewer, doc};
        EXPECT_EQ(starts[0], want) << name;
    }
    // A program still runs itself; a relation of the user's comes before the viewer's.
    starts.clear();
    runProgram(*shell, "C:\\*.*", "WP.EXE", " ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0][2], "WP.EXE  ");
    shell->desk.relations.push_back(std::make_unique<Relation>(Relation{".TXT", "", "EDIT.COM", "C:\\*.*", 0}));
    shell->desk.relationCount = static_cast<int16_t>(shell->desk.relations.size());
    starts.clear();
    runProgram(*shell, "C:\\DOCS\\*.*", "README.TXT", " ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0][2], "EDIT.COM C:\\DOCS\\README.TXT");
    EXPECT_TRUE(problems.empty());
}

INSTANTIATE_TEST_SUITE_P(Place, ViewerPlaceTest, ::testing::Bool(),
                         [](const auto& place) { return place.param ? "OnADrive" : "OnNoDrive"; });

TEST_F(ViewerTest, AltVViewsTheCursorsOrTheSelectedFile) {
    const std::string viewer = viewerHost();
    ASSERT_FALSE(viewer.empty()) << "varview beside the test programs";
    startFirst({{'C', cdrive.path, false}, {'D', viewer.substr(0, viewer.rfind('/')), false}});
    DirWindow& w = openOn("C:\\*.*");
    struct Case {
        const char* selected;  // the one selected entry, or nullptr
        const char* cursor;    // the cursor's entry, or nullptr
        const char* viewed;    // nullptr: nothing is run
    } cases[] = {
        {"WP.EXE", nullptr, "WP.EXE"},   // whatever its extension
        {"WP.EXE", "A.TXT", "A.TXT"},    // the cursor first
        {nullptr, "DOCS", nullptr},      // a directory is not viewed
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected ? c.selected : "-") + " " + (c.cursor ? c.cursor : "-"));
        clearSelection(*shell, 0);
        if (c.selected) select(w, {c.selected});
        w.cursor = c.cursor ? find(w, c.cursor) : kNoCursor;
        starts.clear();
        scriptFromNow();
        key(kAltV);
        run();
        if (!c.viewed) {
            EXPECT_TRUE(starts.empty());
            continue;
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0][2], "D:\\VARVIEW C:\\" + std::string(c.viewed));
    }
}

}  // namespace
}  // namespace vd::test
