// vardeck: starts the shell and starts it again whenever it ends without asking the
// launcher to stop. Owns the resident block for its whole life.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/resident.h"
#include "launcher/saved_terminal.h"
#include "platform/dos.h"
#include "platform/netdrive.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/trust.h"

extern char** environ;

namespace {

// A shell that ends this soon after its start, this many times in a row, cannot start:
// the launcher gives up instead of starting it again and again.
constexpr int64_t kQuickEndMs = 2000;
constexpr int kQuickEndsToGiveUp = 5;

// Exit codes: standard input or output is no terminal; a drive map that cannot be used,
// or arguments that cannot be.
constexpr int kNoTerminal = 1;
constexpr int kBadDriveSetting = 2;
constexpr int kBadArguments = 2;

// Signals: SIGTERM, SIGHUP and a sent SIGQUIT are passed on to a running shell (as
// SIGTERM for SIGQUIT, which would dump its core), and the launcher ends once it has.
// SIGINT, and SIGQUIT from the keyboard (Ctrl+C, Ctrl+\ typed in a program the shell
// runs), are left to that program while a shell runs. Handlers only note the signal,
// and a handler (not SIG_IGN) is what the shell inherits as the default disposition.
volatile sig_atomic_t g_shell = 0;
volatile sig_atomic_t g_stop = 0;

void onSignal(int sig, siginfo_t* info, void*) {
    bool typed = sig == SIGINT || (sig == SIGQUIT && info != nullptr && info->si_code == SI_KERNEL);
    if (typed && g_shell != 0) return;
    g_stop = 1;
    if (g_shell != 0) kill(static_cast<pid_t>(g_shell), sig == SIGQUIT ? SIGTERM : sig);
}

int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// An entry printed as it was given, but for control characters: a refused entry must not
// act on the terminal.
std::string shown(const std::string& text) {
    std::string r;
    for (char c : text) r += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return r;
}

void printForms(const char* each, const char* apart) {
    std::fprintf(stderr,
                 "vardeck: %s X=/absolute/dir, X=ssh://[user@]host[:port]/path or X=rclone:remote:path\n"
                 "vardeck: (X a drive letter)%s.\n",
                 each, apart);
}

// A drive map the shell could not use in full would leave the user on the default drives
// without knowing it: it is reported instead, naming the entry. VARDECK_DRIVES wins over
// the drive-map file; a file that another user could have written is not used either.
bool driveSettingUsable() {
    std::string unusable;
    if (const char* setting = std::getenv("VARDECK_DRIVES")) {
        std::vector<vd::DriveMapEntry> map = vd::Dos::parseDriveMap(setting, &unusable);
        if (unusable.empty() && !map.empty()) return true;
        if (!unusable.empty())
            std::fprintf(stderr, "vardeck: VARDECK_DRIVES: the entry \"%s\" cannot be used.\n", shown(unusable).c_str());
        else
            std::fputs("vardeck: VARDECK_DRIVES names no drive.\n", stderr);
        printForms("each entry is", ", separated by \";\"");
        return false;
    }
    const std::string path = vd::Dos::driveFilePath();
    std::string text;
    switch (vd::readTrustedFile(path, vd::Dos::kDriveFileLimit, text)) {
    case vd::Trust::Trusted: break;
    case vd::Trust::Unreadable: return true;  // no file: the default drives
    case vd::Trust::ForeignOwner:
        std::fprintf(stderr, "vardeck: %s belongs to another user; it is not used.\n", shown(path).c_str());
        return false;
    case vd::Trust::Writable:
        std::fprintf(stderr, "vardeck: other users can write to %s; it is not used.\n", shown(path).c_str());
        return false;
    case vd::Trust::OpenDirectory:
        std::fprintf(stderr, "vardeck: other users can change the directory of %s; it is not used.\n",
                     shown(path).c_str());
        return false;
    }
    int line = 0;
    vd::Dos::parseDriveFile(text, &unusable, &line);
    if (unusable.empty()) return true;
    std::fprintf(stderr, "vardeck: %s, line %d: the entry \"%s\" cannot be used.\n", shown(path).c_str(), line,
                 shown(unusable).c_str());
    printForms("each line is", "");
    return false;
}

// The only option, --size WxH (or --size=WxH), fixes the desktop's size; its text is
// passed on to every shell the launcher starts. False (after saying why) for anything
// else.
bool readArguments(int argc, char** argv, std::string& size) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string prefix = std::string(vd::kSizeOption) + "=";
        std::string value;
        if (arg == vd::kSizeOption) {
            if (i + 1 == argc) {
                std::fputs("vardeck: --size needs the desktop's size, COLUMNSxROWS (as in --size 132x43)\n", stderr);
                return false;
            }
            value = argv[++i];
        } else if (arg.rfind(prefix, 0) == 0) {
            value = arg.substr(prefix.size());
        } else {
            std::fprintf(stderr, "vardeck: unknown argument \"%s\"\n", arg.c_str());
            std::fputs("usage: vardeck [--size COLUMNSxROWS]\n", stderr);
            return false;
        }
        vd::ScreenSize parsed;
        if (!vd::parseScreenSize(value, parsed)) {
            std::fprintf(stderr, "vardeck: --size \"%s\": give columns x rows, at least 80x25 (as in --size 132x43)\n",
                         value.c_str());
            return false;
        }
        size = vd::screenSizeText(parsed);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string fixedSize;
    if (!readArguments(argc, argv, fixedSize)) return kBadArguments;
    if (!driveSettingUsable()) return kBadDriveSetting;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fputs("vardeck: standard input and output must be a terminal\n", stderr);
        return kNoTerminal;
    }
    vd::removeStaleBlocks();
    // Network drives are mounted by the shell on first use, in this launcher's session
    // directory; those of launchers that are gone are unmounted first.
    vd::sweepStaleSessions();
    // The directories are made at the first mount.
    const std::string own = vd::sessionName(getpid());
    const std::string session = own.empty() ? "" : vd::mountBasePath() + "/" + own;
    if (!session.empty()) setenv(vd::kMountSessionVar, session.c_str(), 1);
    vd::SavedTerminal tty;
    vd::saveTerminal(tty);

    std::string address;
    vd::ResidentBlock* block = vd::createResidentBlock(address);
    if (!block) {
        std::fputs("\nvardeck: could not create its shared state\n", stdout);
        return 0;
    }
    struct sigaction sa {};
    sa.sa_sigaction = onSignal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);

    block->quit = 0;
    block->restarted = 0;
    block->pauseAfterRun = 0;
    vd::noteHandOver(block, false);

    int code = 0;
    int quickEnds = 0;
    while (!g_stop) {
        std::string shell = vd::findSystemProgram("varshell");
        pid_t pid = -1;
        std::string sizeArg = std::string(vd::kSizeOption) + "=" + fixedSize;
        char* args[] = {const_cast<char*>("varshell"), address.data(), const_cast<char*>(vd::kLauncherToken),
                        fixedSize.empty() ? nullptr : sizeArg.data(), nullptr};
        if (shell.empty() || posix_spawn(&pid, shell.c_str(), nullptr, nullptr, args, environ) != 0) {
            std::fputs("\n\n\n  ***  Could not find VARSHELL.EXE in your path!!  ***\n\n", stdout);
            break;
        }
        g_shell = pid;
        const int64_t started = monotonicMs();
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        g_shell = 0;
        // A shell that handed its process to a program had started; however quickly that
        // program ended, this end is no failed start. What that program left changed goes
        // back before the next shell shows its pause prompt.
        const bool handedOver = vd::takeHandOver(block);
        if (handedOver) vd::resetProgramModes(tty);
        // The shell holds the terminal raw whenever it has it in its modes: a shell killed
        // outright leaves it so, and the next shell would take that for the user's.
        if (vd::terminalChanged(tty)) vd::restoreTerminal(tty, true);
        if (block->quit != 0) {
            // A shell that ended for good with a failure (it found no terminal) fails the
            // launcher too.
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0) code = WEXITSTATUS(status);
            break;
        }
        quickEnds = !handedOver && monotonicMs() - started < kQuickEndMs ? quickEnds + 1 : 0;
        if (quickEnds == kQuickEndsToGiveUp) {
            std::fprintf(stderr,
                         "vardeck: the shell ended within %d seconds of its start %d times in a row.\n"
                         "vardeck: it cannot start; giving up.\n",
                         static_cast<int>(kQuickEndMs / 1000), kQuickEndsToGiveUp);
            code = 1;
            break;
        }
    }
    vd::finishTerminal(tty);
    if (!session.empty()) vd::unmountSession(session);
    vd::detachResidentBlock(block);
    vd::removeResidentBlock(address);
    return code;
}
