// The built-in commands through the DOS layer: directories and drives, DIR, TYPE, the
// file commands with wildcards and read-only files, the environment, and the prompt.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <map>
#include <optional>

#include "support/local_time.h"
#include "support/temp_dir.h"
#include "support/varcmd_fixture.h"
#include "varcmd/prompt.h"

namespace vd::test {
namespace {

class VarcmdBuiltins : public VarcmdTest {
protected:
    // Swaps the fixture's single drive for C, D and an A without a medium. Cmd is built on the Dos
    // object, so a new Dos needs a new Cmd after it. Drives count from A as 0, which makes 2 drive
    // C.
    void twoDrives() {
        other = otherDrive.emplace("vd-varcmd-d").path;
        dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', root, false}, {'D', other, false},
                                                               {'A', "", true}});
        dos->selectDrive(2);
        cmd = std::make_unique<varcmd::Cmd>(*dos);
    }
    // Runs a command itself and so replaces output: look at the output of the command under test
    // before calling this.
    std::string cwd() {
        run("CD");
        return output;
    }
    // Owns the second drive's directory and stays empty in tests that never call twoDrives.
    std::optional<TempDir> otherDrive;
    std::string other;
};

TEST_F(VarcmdBuiltins, ChangingDirectoriesAndDrives) {
    twoDrives();
    fs::create_directories(host("work/deep"));
    fs::create_directories(other + "/notes");
    EXPECT_EQ(cwd(), "C:\\\n");
    EXPECT_EQ(run("CD WORK"), 0);
    EXPECT_EQ(cwd(), "C:\\WORK\n");
    EXPECT_EQ(fs::current_path(), fs::path(host("work")));  // programs start there
    // The rows run in order, each from where the last one ended: CD.. leaves C:\WORK for the root,
    // and the relative path after it starts there.
    struct Case {
        const char* line;
        const char* after;
    } cases[] = {
        {"CD..", "C:\\\n"},       {"CHDIR work\\deep", "C:\\WORK\\DEEP\n"},
        {"CD\\", "C:\\\n"},       {"cd c:\\work", "C:\\WORK\n"},
        {"CD D:\\NOTES", "C:\\WORK\n"},  // another drive's directory: that drive only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 0) << c.line;
        EXPECT_EQ(cwd(), c.after) << c.line;
    }
    // A drive alone changes nothing but reports that drive's own directory, here the one the last
    // row set while C stayed current.
    EXPECT_EQ(run("CD D:"), 0);
    EXPECT_EQ(output, "D:\\NOTES\n");
    EXPECT_EQ(run("d:"), 0);
    EXPECT_EQ(cwd(), "D:\\NOTES\n");
    // Switching drives moves the process's working directory as well.
    EXPECT_EQ(fs::current_path(), fs::path(other + "/notes"));
    EXPECT_EQ(run("CD NOSUCH"), 1);
    EXPECT_EQ(errors, "Invalid directory\n");
    EXPECT_EQ(run("Q:"), 1);
    EXPECT_EQ(errors, "Invalid drive\n");
    EXPECT_EQ(run("A:"), 1);  // no medium
    EXPECT_EQ(errors, "Not ready reading drive A\n");
    // None of the refused changes moved the drive or the directory.
    EXPECT_EQ(cwd(), "D:\\NOTES\n");
}

TEST_F(VarcmdBuiltins, DirListsWithSizesDatesAndTotals) {
    file("readme.txt", "12345");
    file("big.dat", std::string(1234567, 'x'));
    file(".hidden", "h");
    fs::create_directories(host("sub"));
    std::tm tm = localTime(1994, 5, 31, 18, 22, 0);
    // Access and modification time, both the same moment; 18:22 must come out as 6:22p.
    timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host("readme.txt").c_str(), times, 0), 0);
    EXPECT_EQ(run("DIR"), 0);
    EXPECT_EQ(output.substr(0, output.find("\n\n") + 2), " Volume in drive C has no label\n Directory of C:\\\n\n");
    EXPECT_NE(output.find("\nREADME   TXT             5 05-31-94   6:22p\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nBIG      DAT     1,234,567 "), std::string::npos) << output;
    EXPECT_NE(output.find("\nSUB           <DIR>        "), std::string::npos) << output;
    EXPECT_EQ(output.find("HIDDEN"), std::string::npos);
    // The directory counts as an entry but adds no bytes: two files and SUB make 3, and 1,234,567
    // + 5 make 1,234,572. The dot file is in neither sum.
    EXPECT_NE(output.find("\n        3 file(s)      1,234,572 bytes\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" bytes free\n"), std::string::npos);
    // The switch may follow the pattern without a blank between them.
    EXPECT_EQ(run("DIR *.TXT/W"), 0);
    EXPECT_NE(output.find("\nREADME.TXT\n"), std::string::npos) << output;
    EXPECT_EQ(run("DIR /W"), 0);
    // The first blank line ends the heading, so the row of names starts right after it.
    size_t wideRow = output.find("\n\n") + 2;
    std::string row = output.substr(wideRow, output.find('\n', wideRow) - wideRow);
    EXPECT_EQ(row.size(), 32 + row.substr(32).size()) << output;
    for (const char* n : {"README.TXT", "BIG.DAT", "[SUB]"}) {
        size_t at = row.find(n);
        ASSERT_NE(at, std::string::npos) << n << "\n" << output;
        // Wide names stand in columns of 16, whatever order the directory gives them in.
        EXPECT_EQ(at % 16, 0u) << n;
    }
    EXPECT_EQ(run("DIR SUB"), 0);
    EXPECT_NE(output.find(" Directory of C:\\SUB\n"), std::string::npos);
    EXPECT_NE(output.find("\n..            <DIR>"), std::string::npos);
    EXPECT_EQ(run("DIR README"), 0);  // no extension: every extension
    EXPECT_NE(output.find("README   TXT"), std::string::npos);
    EXPECT_EQ(run("DIR *.XYZ"), 1);
    EXPECT_EQ(errors, "File not found\n");
    EXPECT_EQ(run("DIR /Q"), 1);
    EXPECT_EQ(errors, "Invalid switch - /Q\n");
}

// The years run over the whole range a DOS date can hold, 1980 to 2107; only the remainder by 100
// is shown, so 2107 prints as 07 with its zero.
TEST_F(VarcmdBuiltins, DirShowsTheLastTwoDigitsOfTheYear) {
    struct Case { int year; const char* line; } cases[] = {
        {1980, "\nA        TXT             1 01-02-80   3:25p\n"},
        {1999, "\nA        TXT             1 01-02-99   3:25p\n"},
        {2000, "\nA        TXT             1 01-02-00   3:25p\n"},
        {2027, "\nA        TXT             1 01-02-27   3:25p\n"},
        {2107, "\nA        TXT             1 01-02-07   3:25p\n"},
    };
    file("a.txt", "x");
    for (const Case& c : cases) {
        std::tm tm = localTime(c.year, 1, 2, 15, 25, 0);
        timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        // The one file is given a new time for each row; a failure here would leave the last row's
        // date to be compared.
        ASSERT_EQ(utimensat(AT_FDCWD, host("a.txt").c_str(), times, 0), 0);
        EXPECT_EQ(run("DIR A.TXT"), 0);
        EXPECT_NE(output.find(c.line), std::string::npos) << c.year << "\n" << output;
    }
}

TEST_F(VarcmdBuiltins, TypeMakeAndRemoveDirectories) {
    file("a.txt", "line 1\nline 2\n");
    EXPECT_EQ(run("TYPE A.TXT"), 0);
    EXPECT_EQ(output, "line 1\nline 2\n");
    EXPECT_EQ(run("TYPE NONE.TXT"), 1);
    EXPECT_EQ(errors, "File not found - NONE.TXT\n");
    EXPECT_EQ(run("MD NEWDIR"), 0);
    EXPECT_TRUE(fs::is_directory(host("newdir")));
    EXPECT_EQ(run("MKDIR NEWDIR"), 1);
    EXPECT_EQ(errors, "Unable to create directory\n");
    // One file inside is enough for RD to refuse; it is then removed directly on the host, so the
    // same command can succeed.
    file("newdir/x.txt");
    EXPECT_EQ(run("RD NEWDIR"), 1);
    EXPECT_EQ(errors, "Invalid path, not directory,\nor directory not empty\n");
    fs::remove(host("newdir/x.txt"));
    EXPECT_EQ(run("RMDIR NEWDIR"), 0);
    EXPECT_FALSE(exists("newdir"));
    EXPECT_EQ(run("MD"), 1);
    EXPECT_EQ(errors, "Required parameter missing\n");
}

TEST_F(VarcmdBuiltins, DelWithWildcardsAsksForAllAndRefusesReadOnlyFiles) {
    for (const char* n : {"a.txt", "b.txt", "c.dat", "sub/d.txt"}) file(n);
    file("locked.txt", "", fs::perms::owner_read);
    // One refused file makes the result 1 even though the other matches are deleted; files in
    // subdirectories and other extensions are not touched.
    EXPECT_EQ(run("DEL *.TXT"), 1);
    EXPECT_EQ(errors, "Access denied - LOCKED.TXT\n");
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(exists("b.txt"));
    EXPECT_TRUE(exists("locked.txt"));
    EXPECT_TRUE(exists("c.dat"));
    EXPECT_TRUE(exists("sub/d.txt"));
    // The second argument is what the command reads as its answer. A no is not an error: the
    // result is 0 and nothing is deleted.
    EXPECT_EQ(run("ERASE *.*", "n\n"), 0);
    EXPECT_EQ(output, "All files in directory will be deleted!\nAre you sure (Y/N)?n\n");
    EXPECT_TRUE(exists("c.dat"));
    // Naming a directory asks the same question, then empties it but keeps the directory itself.
    EXPECT_EQ(run("DEL SUB", "y\n"), 0);  // a directory: every file in it
    EXPECT_FALSE(exists("sub/d.txt"));
    EXPECT_TRUE(fs::is_directory(host("sub")));
    EXPECT_EQ(run("DEL NONE.*"), 1);
    EXPECT_EQ(errors, "File not found\n");
}

TEST_F(VarcmdBuiltins, RenameWithWildcards) {
    file("one.txt", "1");
    file("two.txt", "2");
    file("keep.dat", "k");
    EXPECT_EQ(run("REN *.TXT *.BAK"), 0);
    EXPECT_EQ(slurp("one.bak"), "1");
    EXPECT_EQ(slurp("two.bak"), "2");
    // The question mark takes the character at its place in the old name and the star the rest of
    // its part: O, then NE-X as typed, then BAK give one-x.bak.
    EXPECT_EQ(run("RENAME ONE.BAK ?NE-X.*"), 0);
    EXPECT_EQ(slurp("one-x.bak"), "1");
    // The new name belongs to another file, which must not be overwritten; keep.dat is still there
    // at the end.
    EXPECT_EQ(run("REN KEEP.DAT TWO.BAK"), 1);
    EXPECT_EQ(errors, "Duplicate file name or file not found\n");
    EXPECT_EQ(run("REN NONE.TXT X.TXT"), 1);
    // The new name may not carry a path, as renaming does not move files.
    EXPECT_EQ(run("REN TWO.BAK SUB\\X.BAK"), 1);
    EXPECT_EQ(errors, "Invalid parameter\n");
    EXPECT_EQ(slurp("keep.dat"), "k");
}

TEST_F(VarcmdBuiltins, CopyToDirectoriesPatternsAndOneFile) {
    file("My Letter.txt", "letter");
    file("b.txt", "bee");
    file("c.dat", "data");
    fs::create_directories(host("out"));
    EXPECT_EQ(run("COPY *.TXT OUT"), 0);
    EXPECT_EQ(slurp("out/My Letter.txt"), "letter");  // its host name kept
    EXPECT_EQ(slurp("out/b.txt"), "bee");
    EXPECT_NE(output.find("        2 file(s) copied\n"), std::string::npos) << output;
    // The copy's time is the source's cut down to an even second: a source at 7.3 s gives a copy
    // at 6 s, an age of 1.3 s. So the age is at least 0 and below 2.
    auto age = fs::last_write_time(host("b.txt")) - fs::last_write_time(host("out/b.txt"));
    EXPECT_TRUE(age >= std::chrono::seconds(0) && age < std::chrono::seconds(2));  // DOS keeps 2 s steps
    EXPECT_EQ(run("COPY B.TXT B.BAK"), 0);
    EXPECT_EQ(slurp("b.bak"), "bee");
    EXPECT_EQ(output, "        1 file(s) copied\n");
    EXPECT_EQ(run("COPY C.DAT *.OLD"), 0);
    EXPECT_EQ(slurp("c.old"), "data");
    EXPECT_EQ(run("COPY *.TXT ALL.LOG"), 0);  // several into one file: joined
    // The order in which the directory yields its files is not fixed, so either joining order is
    // right.
    std::string all = slurp("all.log");
    EXPECT_TRUE(all == "letterbee" || all == "beeletter") << all;
    // Without a destination the file would go to the current directory under its own name, which
    // is the source itself.
    EXPECT_EQ(run("COPY B.TXT"), 1);
    EXPECT_EQ(errors, "File cannot be copied onto itself\n");
    EXPECT_EQ(run("COPY B.TXT .\\b.txt"), 1);
    EXPECT_EQ(slurp("b.txt"), "bee");
    file("ro.txt", "old", fs::perms::owner_read);
    EXPECT_EQ(run("COPY B.TXT RO.TXT"), 1);
    EXPECT_EQ(errors, "Access denied - RO.TXT\n");
    // The refusal must come before the destination is emptied.
    EXPECT_EQ(slurp("ro.txt"), "old");
    EXPECT_EQ(run("COPY NONE.TXT X"), 1);
    EXPECT_EQ(errors, "File not found - NONE.TXT\n");
}

// Joining a wildcard's files into one of them would empty it before it is read: refused
// before anything is written, however the destination is named.
TEST_F(VarcmdBuiltins, CopyOfAWildcardOntoOneOfItsFilesWritesNothing) {
    file("a.txt", "aaa");
    file("b.txt", "bee");
    file("c.txt", "sea");
    fs::create_directories(host("sub"));
    // Two more names for sources, which comparing paths would not find: a hard link to b.txt, and
    // a symbolic link whose target is relative to sub and so leads to c.txt.
    ASSERT_EQ(::link(host("b.txt").c_str(), host("sub/hard.dat").c_str()), 0);
    fs::create_symlink("../c.txt", host("sub/soft.dat"));
    // A snapshot of file contents by path. Links are marked, so a link replaced by a plain file
    // with the same text would still show as a change.
    auto contents = [this] {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().parent_path().filename() != ".io") {
                const std::string rel = e.path().lexically_relative(root).string();
                all[rel] = (e.is_symlink() ? "link:" : "") + slurp(rel);
            }
        return all;
    };
    const auto before = contents();
    // Catches a rewrite that puts the same text back, which the snapshot alone would miss.
    const auto stamp = fs::last_write_time(host("b.txt"));
    // The same name, another spelling, a full path, the hard link, the symbolic link, and a single
    // file onto itself.
    for (const char* line : {"COPY *.TXT B.TXT", "COPY *.TXT .\\b.txt", "COPY C:*.* C:\\A.TXT",
                             "COPY *.TXT SUB\\HARD.DAT", "COPY *.TXT SUB\\SOFT.DAT", "COPY A.TXT A.TXT"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), 1);
        EXPECT_EQ(errors, "File cannot be copied onto itself\n");
        EXPECT_EQ(output, "        0 file(s) copied\n");
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(fs::last_write_time(host("b.txt")), stamp);
    }
    // A destination that no source is still gets them all.
    EXPECT_EQ(run("COPY *.TXT SUB\\ALL.DAT"), 0);
    // Three files of three bytes each make 9; the size is checked because the joining order may
    // vary.
    EXPECT_EQ(slurp("sub/all.dat").size(), 9u);
}

TEST_F(VarcmdBuiltins, CopyThatFillsTheDiskLeavesNoPartialFile) {
    file("src.txt", std::string(100000, 'x'));
    // The hook returns the error an operation is to fail with, or 0 to let it go on. Only writes
    // to the destination fail, so the source can still be read.
    dos->setFaultHook([](const char* op, const std::string& path) {
        return std::string(op) == "write" && path.find("dst.txt") != std::string::npos ? ENOSPC : 0;
    });
    EXPECT_EQ(run("COPY SRC.TXT DST.TXT"), 1);
    EXPECT_EQ(errors, "Insufficient disk space\n");
    // The destination did not exist before, so after the failure it must not exist either.
    EXPECT_FALSE(exists("dst.txt"));
}

TEST_F(VarcmdBuiltins, EnvironmentPathPromptEchoAndVer) {
    // The name loses the blank before the equals sign and becomes upper case, while the blank
    // after it belongs to the value.
    EXPECT_EQ(run("SET vdtest = some value"), 0);
    EXPECT_STREQ(std::getenv("VDTEST"), " some value");
    EXPECT_EQ(run("SET"), 0);
    EXPECT_NE(output.find("\nVDTEST= some value\n"), std::string::npos);
    EXPECT_EQ(run("SET VDTEST="), 0);
    // An empty value removes the variable rather than leaving it set to nothing.
    EXPECT_EQ(std::getenv("VDTEST"), nullptr);
    EXPECT_EQ(run("SET NOEQUALS"), 1);
    fs::create_directories(host("bin"));
    EXPECT_EQ(run("PATH C:\\BIN;/usr/bin"), 0);
    // Programs get the host form, with drive paths translated and colons between them; PATH
    // without arguments still shows the DOS form, as typed.
    EXPECT_EQ(std::string(std::getenv("PATH")), host("bin") + ":/usr/bin");
    EXPECT_EQ(run("PATH"), 0);
    EXPECT_EQ(output, "PATH=C:\\BIN;/usr/bin\n");
    EXPECT_EQ(run("PATH ;"), 0);
    // A lone semicolon removes PATH from the environment altogether.
    EXPECT_EQ(std::getenv("PATH"), nullptr);
    EXPECT_EQ(run("PATH"), 0);
    EXPECT_EQ(output, "No Path\n");
    EXPECT_EQ(run("PROMPT $n$g"), 0);
    EXPECT_STREQ(std::getenv("PROMPT"), "$n$g");
    EXPECT_EQ(run("PROMPT"), 0);
    EXPECT_EQ(std::getenv("PROMPT"), nullptr);
    // Blanks at both ends go, those between the words stay.
    EXPECT_EQ(run("ECHO  spaced   text  "), 0);
    EXPECT_EQ(output, "spaced   text\n");
    // With the dot, ON is text to print and not the switch for echoing.
    EXPECT_EQ(run("ECHO.ON"), 0);
    EXPECT_EQ(output, "ON\n");
    EXPECT_EQ(run("VER"), 0);
    EXPECT_EQ(output, "\nVardeck Command Interpreter Version 1.0\n");
    EXPECT_EQ(run("CLS"), 0);  // not a terminal: nothing
    EXPECT_EQ(output, "");
    EXPECT_EQ(run("EXIT"), 0);
    // EXIT only raises a flag; ending is left to whoever runs the commands.
    EXPECT_TRUE(cmd->exitRequested);
}

// A bare DIR is the built-in even with dir.bat in the current directory; typing the extension
// picks the file.
TEST_F(VarcmdBuiltins, BuiltinsComeBeforeFilesOfTheirName) {
    script("dir.bat", "echo the file\n");
    EXPECT_EQ(run("DIR *.BAT"), 0);
    EXPECT_NE(output.find("DIR      BAT"), std::string::npos);
    EXPECT_EQ(run("DIR.BAT"), 0);
    EXPECT_EQ(output, "the file\n");
}

TEST_F(VarcmdBuiltins, PromptCodes) {
    fs::create_directories(host("work"));
    ASSERT_TRUE(dos->changeDir("WORK"));
    std::tm tm = localTime(2023, 3, 14, 9, 5, 7);
    // Codes work in either case. An unknown code such as $x and a lone dollar at the end vanish,
    // $$ gives one dollar, and an hour below 10 is padded with a blank.
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"$p$g", "C:\\WORK>"},
        {"Type EXIT to return to Vardeck$_$p$g", "Type EXIT to return to Vardeck\nC:\\WORK>"},
        {"$N$G $$ $q$l$b", "C> $ =<|"},
        {"$t", " 9:05:07.42"},
        {"$d", "Tue 03-14-2023"},
        {"$x plain$", " plain"},
    };
    // The 42 is the hundredths of a second that $t adds, as tm holds whole seconds only.
    for (const Case& c : cases) EXPECT_EQ(varcmd::expandPrompt(*dos, c.format, tm, 42), c.shown) << c.format;
    // Relies on PROMPT not being set, when the prompt is the same as for $p$g.
    EXPECT_EQ(varcmd::currentPrompt(*dos), "C:\\WORK>");
    ::setenv("PROMPT", "[$p]", 1);
    // The variable is looked up on each call, so a change shows at the next prompt.
    EXPECT_EQ(varcmd::currentPrompt(*dos), "[C:\\WORK]");
}

} // namespace
} // namespace vd::test
