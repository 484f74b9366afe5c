// What a host program gets for its words: paths on mapped drives and names of entries in
// the current directory as host paths, one argument each; everything else as typed.
#include "support/varcmd_fixture.h"
#include "varcmd/args.h"

namespace vd::test {
namespace {

class VarcmdArgs : public VarcmdTest {};

TEST_F(VarcmdArgs, DrivePathsAndCurrentEntriesBecomeHostPaths) {
    TempDir ddrive("vd-varcmd-d");
    const std::string& d = ddrive.path;
    dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', root, false}, {'D', d, false}});
    dos->selectDrive(2);
    file("work/report.txt");
    file("work/My Long Document.txt");
    file("readme.txt");
    fs::create_directories(d + "/notes dir");
    std::ofstream(d + "/notes.txt") << "n";
    std::string alias;
    ASSERT_TRUE(dos->fromHost(host("work/My Long Document.txt"), alias));
    struct Case {
        std::string word;
        std::string arg;
    } cases[] = {
        {"C:\\WORK\\REPORT.TXT", host("work/report.txt")},
        {"c:\\work\\report.txt", host("work/report.txt")},
        {alias, host("work/My Long Document.txt")},  // blanks and all, one argument
        {"C:\\WORK\\NEW.TXT", host("work/new.txt")},  // on a drive it need not exist yet
        {"D:NOTES.TXT", d + "/notes.txt"},
        {"D:\\", d},
        {"README.TXT", host("readme.txt")},
        {"readme.txt", host("readme.txt")},
        {"WORK", host("work")},
        {"NEW.TXT", "NEW.TXT"},           // not an entry of the current directory
        {"WORK\\REPORT.TXT", "WORK\\REPORT.TXT"},
        {"*.TXT", "*.TXT"},
        {"C:\\*.TXT", "C:\\*.TXT"},
        {"C:\\NOSUCH\\X.TXT", "C:\\NOSUCH\\X.TXT"},
        {"E:\\X.TXT", "E:\\X.TXT"},       // no such drive
        {"/W", "/W"},
        {"-l", "-l"},
        {"..", ".."},
        {"a&b", "a&b"},
    };
    for (const Case& c : cases) EXPECT_EQ(varcmd::translateArgument(*dos, c.word), c.arg) << c.word;
    ASSERT_TRUE(dos->changeDir("WORK"));
    std::string shortName = alias.substr(alias.rfind('\\') + 1);
    EXPECT_EQ(varcmd::translateArgument(*dos, shortName), host("work/My Long Document.txt"));
    EXPECT_EQ(varcmd::translateArgument(*dos, "README.TXT"), "README.TXT");
}

TEST_F(VarcmdArgs, AProgramGetsEachTranslatedPathAsOneArgument) {
    file("My Files/a b.txt", "x");
    std::string dosPath;
    ASSERT_TRUE(dos->fromHost(host("My Files/a b.txt"), dosPath));
    script("count.sh", "echo $#\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    EXPECT_EQ(run("count.sh " + dosPath + " plain"), 0);
    EXPECT_EQ(output, "2\n[" + host("My Files/a b.txt") + "]\n[plain]\n");
}

} // namespace
} // namespace vd::test
