// The interactive interpreter read from a file: the prompt before each line, the blank
// line after a command, EXIT, and COMMAND.COM as a command of its own process.
#include "support/varcmd_fixture.h"
#include "varcmd/interactive.h"

namespace vd::test {
namespace {

class VarcmdPrompt : public VarcmdTest {
protected:
    // The input comes from a file, not a terminal, and one descriptor is passed for both kinds of
    // output, so the text compared holds everything in the order it was written.
    int session(const std::string& input) {
        file(".io/session", input);
        int in = ::open(host(".io/session").c_str(), O_RDONLY | O_CLOEXEC);
        int out = ::open(host(".io/sout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int rc = varcmd::runPromptLoop(*cmd, varcmd::Io{in, out, out});
        ::close(in);
        ::close(out);
        output = slurp(".io/sout");
        return rc;
    }
};

TEST_F(VarcmdPrompt, PromptLinesAndExit) {
    fs::create_directories(host("sub"));
    ::setenv("PROMPT", "Type EXIT to return to Vardeck$_$p$g", 1);
    EXPECT_EQ(session("CD SUB\n\nECHO hi\nEXIT\nECHO never\n"), 0);
    // Each line read is echoed after its prompt. The empty second line brings just a new prompt,
    // without the blank line that follows a command, and nothing after EXIT is read.
    EXPECT_EQ(output,
              "Type EXIT to return to Vardeck\nC:\\>CD SUB\n"
              "\nType EXIT to return to Vardeck\nC:\\SUB>\n"
              "Type EXIT to return to Vardeck\nC:\\SUB>ECHO hi\nhi\n"
              "\nType EXIT to return to Vardeck\nC:\\SUB>EXIT\n");
    EXPECT_TRUE(cmd->exitRequested);
}

TEST_F(VarcmdPrompt, EndOfInputEndsTheSessionAndEchoOffHidesThePrompt) {
    EXPECT_EQ(session("ECHO OFF\nECHO quiet\n"), 0);
    // Once echo is off, both the prompt and the blank line after a command are gone.
    EXPECT_EQ(output, "C:\\>ECHO OFF\nquiet\n");
}

TEST_F(VarcmdPrompt, CommandComIsANewInterpreterInItsOwnProcess) {
    file("command.com", "MZ");  // whatever file of that name lies here
    EXPECT_EQ(run("COMMAND", "SET VDINNER=1\nCD\nEXIT\n"), 0);
    EXPECT_NE(output.find("C:\\>SET VDINNER=1\n"), std::string::npos) << output;
    // SET in the inner interpreter must not reach the environment of this process.
    EXPECT_EQ(std::getenv("VDINNER"), nullptr);
    EXPECT_EQ(run("COMMAND.COM /C ECHO one-off"), 0);
    EXPECT_EQ(output, "one-off\n");
    script("fail7", "exit 7\n");
    // The 7 passes from the script through the inner interpreter to the caller's errorLevel.
    EXPECT_EQ(run("C:\\DOS\\COMMAND.COM /c fail7"), 7);
    EXPECT_EQ(cmd->errorLevel, 7);
    // /K runs its command and then goes on reading input, where /C ends.
    EXPECT_EQ(run("COMMAND /K ECHO first", "ECHO second\nEXIT\n"), 0);
    EXPECT_EQ(output.substr(0, 6), "first\n");
    EXPECT_NE(output.find("second\n"), std::string::npos);
}

} // namespace
} // namespace vd::test
