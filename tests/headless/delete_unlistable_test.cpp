// A delete that meets a directory it cannot open or list asks Skip Item or Abort, as the
// copy does, instead of going on as though it had been deleted.
#include "headless/copy_fixture.h"

namespace vd::test {
namespace {

class DeleteUnlistableTest : public TwoDriveCopyTest {};

TEST_F(DeleteUnlistableTest, SkipKeepsItAndGoesOnAbortEndsTheDelete) {
    const std::string box = "Error reading directory! (no permission?)";
    struct Case {
        const char* op;     // the call that fails for C:\SRC\TREE\SUB
        char answer;        // S Skip Item, A Abort
        bool laterDeleted;  // a file selected after the tree
    };
    const Case cases[] = {
        {"readdir", 'S', true},
        {"opendir", 'S', true},
        {"readdir", 'A', false},
        {"opendir", 'A', false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(path("src"));
        boxes.clear();
        answers.clear();
        closeAll();
        put("src/tree/sub/keep.txt", "k");
        put("src/tree/top.txt", "t");
        put("src/later.txt", "l");
        int src = openWin("C:\\SRC");
        select(src, {"TREE", "LATER.TXT"});
        shell->cfg.confirmDelete = 0;
        shell->core.moveFlag = false;
        answers[box] = {c.answer};
        onCall(c.op, "/tree/sub", [](int) { return EACCES; });
        deleteSelection(*shell, src);
        dos->setFaultHook(nullptr);
        std::string what = std::string(c.op) + " " + c.answer;
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_EQ(boxes[0].message, box) << what;
        EXPECT_EQ(boxes[0].detail, "C:\\SRC\\TREE\\SUB") << what;
        EXPECT_EQ(slurp("src/tree/sub/keep.txt"), "k") << what;
        EXPECT_FALSE(exists("src/tree/top.txt")) << what;  // deleted before SUB was met
        EXPECT_EQ(exists("src/later.txt"), !c.laterDeleted) << what;
    }
}

} // namespace
} // namespace vd::test
