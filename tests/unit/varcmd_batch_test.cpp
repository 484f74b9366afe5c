// Batch files: echo and "@", REM, parameters and the environment, labels and GOTO, the
// IF forms, CALL and a batch file taking another's place, PAUSE, and hostile parameters.
#include "support/varcmd_fixture.h"
#include "varcmd/batch.h"

namespace vd::test {
namespace {

// Writes small batch files to drive C, starts them by name through run(), and compares the
// returned level, the output and errors, and in places the files left behind. output and errors
// hold the text of the last run alone, so they are checked before the next one starts. cmd lives
// through a whole test, so an error level left by one run is still there in the next.
class VarcmdBatch : public VarcmdTest {};

TEST_F(VarcmdBatch, EchoShowsLinesWithThePromptUnlessOffOrAt) {
    // ECHO OFF is itself shown, because echo is still on when its line is read. After it a bare
    // ECHO reports the state, while ECHO. gives an empty line.
    file("show.bat", "ECHO one\r\nREM a remark\r\n@ECHO two\r\nECHO OFF\r\nECHO three\r\nECHO\r\nECHO.\r\n:label\r\n");
    EXPECT_EQ(run("SHOW"), 0);
    EXPECT_EQ(output, "C:\\>ECHO one\none\nC:\\>REM a remark\ntwo\nC:\\>ECHO OFF\nthree\nECHO is off\n\n");
    EXPECT_TRUE(cmd->echo);  // back on once the batch file is done
}

TEST_F(VarcmdBatch, ParametersEnvironmentAndPercentSigns) {
    ::setenv("VDTEST", "from env", 1);
    file("p.bat", "@ECHO [%0] [%1] [%2] [%9] [%VDTEST%] [%vdtest%] [%NOSUCH%] 100%% [%]\n"
                  "@SHIFT\n@ECHO %0 %1\n");
    EXPECT_EQ(run("p.bat A&B $(X)"), 0);
    EXPECT_EQ(output, "[p.bat] [A&B] [$(X)] [] [from env] [from env] [] 100% []\nA&B $(X)\n");
    ::unsetenv("VDTEST");
    std::vector<std::string> params{"X.BAT", "one"};
    // Taken from the left: %1, %1, then %% for one percent sign, a plain 1, and a lone % at the
    // end that is dropped.
    EXPECT_EQ(varcmd::substituteParams(*dos, "%1%1%%1%", params), "oneone%1");
}

TEST_F(VarcmdBatch, GotoAndLabels) {
    // Labels match in either case, with or without the colon in GOTO, after leading blanks and
    // with extra words behind them. The jumps go forward, back, then forward again.
    file("g.bat", "@ECHO OFF\nGOTO Second\nECHO skipped\n:first\nECHO first\nGOTO :END\n"
                  "  :SECOND extra words\nECHO second\nGOTO first\n:end\nECHO end\n");
    EXPECT_EQ(run("G"), 0);
    EXPECT_EQ(output, "second\nfirst\nend\n");
    file("m.bat", "@GOTO nowhere\n@ECHO after\n");
    // A missing label ends the batch file, so the next line is not run.
    run("M");
    EXPECT_EQ(errors, "Label not found\n");
    EXPECT_EQ(output, "");
}

TEST_F(VarcmdBatch, IfForms) {
    file("here.txt");
    fs::create_directories(host("sub"));
    script("fail3", "exit 3\n");
    file("conds.bat",
         "@ECHO OFF\n"
         "IF EXIST HERE.TXT ECHO exist\n"
         "IF EXIST *.TXT ECHO wildcard\n"
         "IF NOT EXIST GONE.TXT ECHO not exist\n"
         "IF EXIST GONE.TXT ECHO wrong\n"
         "IF EXIST SUB\\NUL ECHO directory\n"
         "fail3\n"
         "IF ERRORLEVEL 3 ECHO level 3\n"
         "IF ERRORLEVEL 4 ECHO wrong\n"
         "IF NOT ERRORLEVEL 4 ECHO below 4\n"
         "IF \"%3\"==\"\" ECHO no third\n"
         "IF %2==two ECHO second\n"
         "IF %2 == two ECHO with blanks\n"
         "IF NOT %2==TWO ECHO case counts\n"
         "IF EXIST HERE.TXT IF NOT EXIST GONE.TXT ECHO nested\n"
         "IF EXIST HERE.TXT ECHO redirected> IF.OUT\n"
         "IF EXIST GONE.TXT ECHO wrong> KEEP.TXT\n");
    file("keep.txt", "kept\n");
    // ECHO and IF leave the error level alone, so the 3 from the middle of the file is still there
    // at its end.
    EXPECT_EQ(run("CONDS one two"), 3);  // the level of fail3
    EXPECT_EQ(output, "exist\nwildcard\nnot exist\ndirectory\nlevel 3\nbelow 4\nno third\n"
                      "second\nwith blanks\ncase counts\nnested\n");
    EXPECT_EQ(slurp("if.out"), "redirected\n");
    EXPECT_EQ(slurp("keep.txt"), "kept\n");  // a false condition empties no file
    for (const char* bad : {"IF", "IF NOT", "IF EXIST", "IF ERRORLEVEL x ECHO", "IF a=b ECHO", "IF a b== ECHO"}) {
        EXPECT_EQ(run(bad), 1) << bad;
        EXPECT_EQ(errors, "Syntax error\n") << bad;
    }
}

TEST_F(VarcmdBatch, CallReturnsAndANamedBatchFileTakesOver) {
    file("inner.bat", "@ECHO inner %1\n");
    file("outer.bat", "@ECHO OFF\nCALL INNER one\nECHO back\nINNER two\nECHO never\n");
    EXPECT_EQ(run("OUTER"), 0);
    EXPECT_EQ(output, "inner one\nback\ninner two\n");
    // A batch file that names itself runs on without growing; CALL of itself stops.
    file("loop.bat", "@ECHO OFF\nIF EXIST STOP GOTO end\nECHO x>>COUNT.TXT\nIF EXIST COUNT3 ECHO s>STOP\n"
                     "IF EXIST COUNT2 ECHO s>COUNT3\nIF EXIST COUNT.TXT ECHO s>COUNT2\nLOOP\n:end\n");
    // The markers are tested from last to first, so a pass adds only one: COUNT2, then COUNT3,
    // then STOP. The fourth pass finds STOP before it counts, which leaves three lines.
    EXPECT_EQ(run("LOOP"), 0);
    EXPECT_EQ(slurp("count.txt"), "x\nx\nx\n");
    file("deep.bat", "@CALL DEEP\n");
    // Unlike the plain LOOP above, each CALL keeps its caller waiting, so the depth has to be
    // limited.
    run("DEEP");
    EXPECT_NE(errors.find("Insufficient memory"), std::string::npos);
}

TEST_F(VarcmdBatch, ExitCodesLevelsAndExit) {
    script("fail5", "exit 5\n");
    file("e.bat", "@fail5\n");
    EXPECT_EQ(run("E"), 5);
    file("x.bat", "@ECHO before\n@EXIT\n@ECHO after\n");
    EXPECT_EQ(run("X"), 5);  // the level of the last program stays
    EXPECT_EQ(output, "before\n");
    EXPECT_TRUE(cmd->exitRequested);
}

TEST_F(VarcmdBatch, PauseWaitsForAKey) {
    file("p.bat", "@PAUSE\n@ECHO go on\n");
    EXPECT_EQ(run("P", "k"), 0);
    EXPECT_EQ(output, "Press any key to continue . . .\ngo on\n");
}

TEST_F(VarcmdBatch, HostileParametersReachCommandsAsText) {
    script("show.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    file("h.bat", "@show.sh %1 %2 %3\n");
    // Words part at blanks alone, so %1 to %3 are the first three pieces and the rest is not
    // passed on.
    EXPECT_EQ(run("H $(touch MARKER) `touch MARKER` ;touch"), 0);
    EXPECT_EQ(output, "[$(touch]\n[MARKER)]\n[`touch]\n");
    // Both spellings are looked for, as new names made through the DOS layer are lower case on the
    // host.
    EXPECT_FALSE(exists("MARKER"));
    EXPECT_FALSE(exists("marker"));
}

TEST_F(VarcmdBatch, MissingBatchFile) {
    EXPECT_EQ(varcmd::runBatch(*cmd, "NOSUCH.BAT", {"NOSUCH"}, varcmd::Io{}), 1);
}

} // namespace
} // namespace vd::test
