// Line editing on a terminal (a pseudo terminal here): cursor keys, Backspace and Del,
// Esc, the history and F3, Ctrl+C, characters beyond ASCII, and the end of the input.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_until.h"
#include "varcmd/lineedit.h"

namespace vd::varcmd {
namespace {

class VarcmdLineEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(slave, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        tcsetattr(slave, TCSANOW, &t);
    }
    void TearDown() override {
        if (master >= 0) ::close(master);
        ::close(slave);
    }
    // The line read while the chunks arrive one after another, each once the editor has
    // answered the one before on the terminal (so that a lone Esc is seen as one).
    std::string typed(const std::vector<std::string>& chunks, int* result = nullptr) {
        std::string early;  // what the editor wrote before the last chunk
        std::thread writer([&] {
            // Ctrl+C is a key only once the reader has taken signals off the line; sent
            // earlier the line discipline would swallow it.
            test::waitUntil([&] { return !rawSignals(); });
            for (size_t i = 0; i < chunks.size(); ++i) {
                (void)!::write(master, chunks[i].data(), chunks[i].size());
                if (i + 1 < chunks.size()) awaitAnswer(chunks[i], early);
            }
        });
        std::string line = "unset";
        int rc = readLine(slave, slave, history, line);
        writer.join();
        if (result) *result = rc;
        drainEcho();
        echoed.insert(0, early);
        return line;
    }
    // Reads what the editor writes until it has answered `chunk`: echoed its printable
    // characters, or, for a chunk of none (a lone Esc), written anything at all.
    void awaitAnswer(const std::string& chunk, std::string& echo) {
        std::string printable;
        for (char ch : chunk)
            if (ch >= ' ' && ch < 0x7f) printable += ch;
        const size_t from = echo.size();
        auto answered = [&] { return printable.empty() ? echo.size() > from : echo.find(printable, from) != std::string::npos; };
        pollfd p{master, POLLIN, 0};
        char buf[4096];
        while (!answered() && poll(&p, 1, kAnswerLimitMs) > 0) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            echo.append(buf, static_cast<size_t>(n));
        }
    }
    static constexpr int kAnswerLimitMs = 10000;
    bool rawSignals() {
        termios t{};
        tcgetattr(slave, &t);
        return (t.c_lflag & ISIG) != 0;
    }
    void drainEcho() {
        echoed.clear();
        pollfd p{master, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, 0) > 0) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            echoed.append(buf, static_cast<size_t>(n));
        }
    }
    int master = -1, slave = -1;
    LineHistory history;
    std::string echoed;
};

TEST_F(VarcmdLineEdit, CursorKeysEditWhereTheCursorIs) {
    struct Case {
        std::vector<std::string> keys;
        const char* line;
    } cases[] = {
        {{"dir\r"}, "dir"},
        {{"ECHO abc\x1b[D\x1b[D\x1b[DX\r"}, "ECHO Xabc"},
        {{"mid\x1b[H[\x1b[F]\r"}, "[mid]"},
        {{"mid\x1bOH<\x1b[4~>\r"}, "<mid>"},
        {{"abcd\x1b[D\x1b[D\x7f\x1b[3~\r"}, "ad"},
        {{"ab\x1b[C\x1b[D\x08\x1b[D\x1b[D\r"}, "b"},  // nothing before the start
        {{"junk", "\x1b", "ok\r"}, "ok"},  // a lone Esc clears the line
        {{"caf\xc3\xa9\r"}, "caf\xc3\xa9"},
        {{"x\n"}, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(typed(c.keys), c.line) << c.keys[0];
}

TEST_F(VarcmdLineEdit, HistoryAndF3) {
    history.add("first");
    history.add("COPY A.TXT B.TXT");
    history.add("COPY A.TXT B.TXT");  // a repeat is kept once
    EXPECT_EQ(history.lines.size(), 2u);
    EXPECT_EQ(typed({"\x1b[A\r"}), "COPY A.TXT B.TXT");
    EXPECT_EQ(typed({"\x1b[A\x1b[A\r"}), "first");
    EXPECT_EQ(typed({"\x1b[A\x1b[A\x1b[A\x1b[B\r"}), "COPY A.TXT B.TXT");
    EXPECT_EQ(typed({"typed\x1b[A\x1b[B\r"}), "");
    EXPECT_EQ(typed({"CO\x1bOR\r"}), "COPY A.TXT B.TXT");
    EXPECT_EQ(typed({"DEL\x1b[13~\r"}), "DELY A.TXT B.TXT");  // from where the line ends
    for (int i = 0; i < 150; ++i) history.add("line " + std::to_string(i));
    EXPECT_EQ(history.lines.size(), history.limit);
    EXPECT_EQ(history.lines.back(), "line 149");
}

TEST_F(VarcmdLineEdit, CtrlCGivesUpTheLineAndTheTerminalIsGivenBack) {
    termios before{};
    tcgetattr(slave, &before);
    int rc = 0;
    EXPECT_EQ(typed({"abc\x03"}, &rc), "");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(echoed.find("^C"), std::string::npos);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
}

TEST_F(VarcmdLineEdit, WhatIsTypedAfterEnterIsLeftForTheNextReader) {
    EXPECT_EQ(typed({"COPY CON X\rtyped ahead"}), "COPY CON X");
    char buf[64];
    pollfd p{slave, POLLIN, 0};
    ssize_t n = poll(&p, 1, 1000) > 0 ? ::read(slave, buf, sizeof buf) : 0;
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "typed ahead");
}

TEST_F(VarcmdLineEdit, EndOfInputWithNothingTyped) {
    ::close(master);
    master = -1;
    std::string line;
    EXPECT_EQ(readLine(slave, slave, history, line), 0);
}

TEST(VarcmdPlainLines, LinesAsTheyComeWhenNotATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string text = "one\r\ntwo\nlast";
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    LineHistory h;
    std::string line;
    std::vector<std::string> got;
    while (readLine(fds[0], fds[0], h, line)) got.push_back(line);
    ::close(fds[0]);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "last"}));
}

} // namespace
} // namespace vd::varcmd
