// The command interpreter on a temporary C: drive: files and scripts made on the host,
// command lines run with their output and messages caught in files.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "varcmd/cmd.h"
#include "varcmd/run.h"

namespace vd::test {

namespace fs = std::filesystem;

// Gives each test a command interpreter over a DOS view whose C: is a fresh temporary directory. A
// test lays out files with file() and script(), passes a line to run(), then checks the return
// code, output, errors and what is left on the host. The current directory, PATH and PROMPT belong
// to the whole process, so SetUp saves them before the interpreter is made and TearDown restores
// them.
class VarcmdTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        const char* p = std::getenv("PATH");
        savedPath = p ? p : "";
        const char* pr = std::getenv("PROMPT");
        hadPrompt = pr != nullptr;
        if (pr) savedPrompt = pr;
        ::unsetenv("PROMPT");
        dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', root, false}});
        // Drives count from 0 for A:, so 2 is C:.
        dos->selectDrive(2);
        cmd = std::make_unique<varcmd::Cmd>(*dos);
    }
    void TearDown() override {
        // Leaves the temporary directory before tmp's destructor removes it.
        fs::current_path(saved);
        ::setenv("PATH", savedPath.c_str(), 1);
        // An empty PROMPT and an unset one both leave savedPrompt empty; the flag keeps them
        // apart.
        if (hadPrompt) ::setenv("PROMPT", savedPrompt.c_str(), 1);
        else ::unsetenv("PROMPT");
    }

    std::string host(const std::string& rel) const { return root + "/" + rel; }
    void file(const std::string& rel, const std::string& text = "", fs::perms perms = fs::perms::none) {
        fs::create_directories(fs::path(host(rel)).parent_path());
        std::ofstream(host(rel), std::ios::binary) << text;
        if (perms != fs::perms::none) fs::permissions(host(rel), perms);
    }
    // An executable shell script.
    void script(const std::string& rel, const std::string& body) {
        file(rel, "#!/bin/sh\n" + body, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    bool exists(const std::string& rel) const { return fs::exists(host(rel)); }
    std::string slurp(const std::string& rel) const { return readText(host(rel)); }

    // Run a line with its standard input from `input`; output and messages are caught.
    int run(const std::string& line, const std::string& input = "") {
        std::string io = root + "/.io";
        fs::create_directories(io);
        {
            // The stream is a temporary, so the input is flushed and closed before it is opened
            // for reading below.
            std::ofstream(io + "/in", std::ios::binary) << input;
        }
        int in = ::open((io + "/in").c_str(), O_RDONLY | O_CLOEXEC);
        // Truncated each time, so output and errors hold the last run's text alone.
        int out = ::open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err = ::open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int rc = varcmd::runLine(*cmd, line, varcmd::Io{in, out, err});
        ::close(in);
        ::close(out);
        ::close(err);
        output = slurp(".io/out");
        errors = slurp(".io/err");
        return rc;
    }

    TempDir tmp{"vd-varcmd"};
    const std::string& root = tmp.path;
    fs::path saved;
    std::string savedPath, savedPrompt;
    bool hadPrompt = false;
    std::unique_ptr<Dos> dos;
    // Declared after dos and tmp, so it is destroyed first, then dos, then the directory.
    std::unique_ptr<varcmd::Cmd> cmd;
    std::string output, errors;
};

}  // namespace vd::test
