// Network drives in the drive map: the forms taken and refused, the drive-map file, the
// engines' command lines, the reasons a mount failed, and the mount table read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/dos.h"
#include "platform/netdrive.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

// Every value but the two engines becomes "-", so an engine left unset shows up as a mismatch in
// the compared text.
std::string engineName(NetEngine e) { return e == NetEngine::sshfs ? "sshfs" : e == NetEngine::rclone ? "rclone" : "-"; }

std::string describe(const NetRemote& r) {
    return engineName(r.engine) + " user=" + r.user + " host=" + r.host + " port=" + std::to_string(r.port) +
           " remote=" + r.remote + " path=" + r.path;
}

// Each target goes through the parser directly and then through the drive map as an entry for E,
// and both must agree on whether it is taken.
TEST(NetDriveMap, TheFormsTakenAndTheRefused) {
    struct Case {
        const char* target;
        const char* parsed;  // "" when refused
    } cases[] = {
        {"ssh://host/home/me", "sshfs user= host=host port=0 remote= path=/home/me"},
        {"ssh://me@files.example.org:2222/", "sshfs user=me host=files.example.org port=2222 remote= path=/"},
        {"ssh://a.b_c-d@10.0.0.1/srv/My Files", "sshfs user=a.b_c-d host=10.0.0.1 port=0 remote= path=/srv/My Files"},
        {"ssh://[::1]:22/x", "sshfs user= host=[::1] port=22 remote= path=/x"},
        {"rclone:gdrive:Documents/work", "rclone user= host= port=0 remote=gdrive path=Documents/work"},
        {"rclone:my s3.b+@x:", "rclone user= host= port=0 remote=my s3.b+@x path="},
        {"rclone:nas:/a:b", "rclone user= host= port=0 remote=nas path=/a:b"},
        // Malformed.
        {"ssh://host", ""},
        {"ssh:///path", ""},
        {"ssh://host:/p", ""},
        {"ssh://host:0/p", ""},
        {"ssh://host:65536/p", ""},
        {"ssh://host:22x/p", ""},
        {"ssh://@host/p", ""},
        {"ssh://a@b@host/p", ""},
        {"ssh://[::1/p", ""},
        {"ssh://[zz]/p", ""},
        {"ssh://[::1]x/p", ""},
        {"rclone:", ""},
        {"rclone:noremote", ""},
        {"rclone::path", ""},
        {"rclone:name :p", ""},
        // What the engine or ssh could take as an option, or another backend.
        {"ssh://-oProxyCommand=x/p", ""},
        {"ssh://-host/p", ""},
        {"ssh://-l@host/p", ""},
        {"ssh://.host/p", ""},
        {"ssh://host:-1/p", ""},
        {"rclone:-remote:p", ""},
        {"rclone: remote:p", ""},
        {"rclone:remote,opt=1:p", ""},
        {"rclone::local:/etc", ""},
        // Control characters anywhere.
        {"ssh://host/a\x1b[2Jb", ""},
        {"ssh://host/a\tb", ""},
        {"ssh://ho\x7fst/p", ""},
        {"rclone:r:p\nq", ""},
        {"rclone:r\x01:p", ""},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no field can carry over from the target before.
        NetRemote r;
        const bool ok = parseNetRemote(c.target, r);
        // The fields are compared only after a successful parse; a refused target counts as "",
        // which is what its case holds.
        EXPECT_EQ(ok ? describe(r) : "", c.parsed) << c.target;
        EXPECT_TRUE(looksLikeNetRemote(c.target)) << c.target;
        // In the drive map the entry is taken or reported as it is.
        std::string unusable;
        const std::vector<DriveMapEntry> map = Dos::parseDriveMap(std::string("E=") + c.target, &unusable);
        EXPECT_EQ(map.size(), ok ? 1u : 0u) << c.target;
        if (ok) {
            // The entry keeps the address text unchanged, not one put together again from the
            // parsed fields.
            EXPECT_EQ(map[0].remote, c.target);
            EXPECT_EQ(map[0].hostRoot, "");  // until it is mounted
        }
        // The text of an unusable entry is set exactly when the target is refused, so a bad entry
        // never vanishes without a report.
        EXPECT_EQ(unusable.empty(), ok) << c.target;
    }
}

// Of the seven lines the comment and the blank one are skipped, three are taken and two are
// refused.
TEST(NetDriveMap, TheFileTakesOneEntryALine) {
    const std::string text =
        "# my drives\n"
        "C=/srv/dos\n"
        "\n"
        "  e = ssh://me@host/home/me;and more  \r\n"
        "F=rclone:gdrive:\n"
        "G=relative\n"
        "H=ssh://-x/\n";
    std::string unusable;
    int line = 0;
    const std::vector<DriveMapEntry> map = Dos::parseDriveFile(text, &unusable, &line);
    // The entries for C, E and F. The refused line G does not throw away those before it.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].hostRoot, "/srv/dos");
    // The file has a lower-case "e" with blanks around it and around the equals sign; the letter
    // comes out trimmed and in upper case.
    EXPECT_EQ(map[1].letter, 'E');
    // The semicolon belongs to the path here, as a line holds one entry. The trailing blanks and
    // the carriage return are cut off, while the blank inside the path stays.
    EXPECT_EQ(map[1].remote, "ssh://me@host/home/me;and more");
    EXPECT_EQ(map[2].remote, "rclone:gdrive:");
    // H is refused as well, since its host begins with a dash, but the first refused line is the
    // one reported.
    EXPECT_EQ(unusable, "G=relative");
    EXPECT_EQ(line, 6);
}

// The environment belongs to the whole process, so the configuration directory is pointed at a
// temporary one for the test and put back at the end.
TEST(NetDriveMap, TheFileIsReadWhenTrustedAndTheEnvironmentWins) {
    test::TempDir tmp{"vd-netdrive-map"};
    const std::string data = tmp.path + "/vardeck";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before anything reads it.
    std::ofstream(data + "/drives") << "C=/srv/dos\nE=ssh://host/p\n";
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // A copy, because the pointer from getenv may no longer hold the old value once setenv has
    // changed the variable.
    const std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_CONFIG_HOME", tmp.path.c_str(), 1);
    unsetenv("VARDECK_DRIVES");
    EXPECT_EQ(Dos::driveFilePath(), data + "/drives");
    std::vector<DriveMapEntry> map = Dos::defaultDriveMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[1].remote, "ssh://host/p");
    // The variable replaces the file as a whole: the result is the one entry for D, not D added to
    // the file's C and E.
    setenv("VARDECK_DRIVES", "D=/d", 1);
    map = Dos::defaultDriveMap();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].hostRoot, "/d");
    // With the variable still set the file would not be consulted, and the check of its mode below
    // would prove nothing.
    unsetenv("VARDECK_DRIVES");
    // A file other users may write is not believed: the default map instead.
    ASSERT_EQ(chmod((data + "/drives").c_str(), 0666), 0);
    map = Dos::defaultDriveMap();
    // The file's entry for E is the only source of a remote here, so a map without remotes shows
    // that the file was passed over.
    EXPECT_TRUE(std::none_of(map.begin(), map.end(), [](const DriveMapEntry& e) { return !e.remote.empty(); }));
    // A variable that was unset must be unset again, since setting it to an empty string would be
    // a different state.
    if (savedXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// The whole argument list is compared, order included: options first, then "--", then the source
// and the mount point, so neither of those can be read as an option.
TEST(NetDriveMount, TheEnginesCommandLines) {
    NetRemote ssh, plain, rclone;
    ASSERT_TRUE(parseNetRemote("ssh://me@host:2222/home/me", ssh));
    ASSERT_TRUE(parseNetRemote("ssh://host/", plain));
    ASSERT_TRUE(parseNetRemote("rclone:nas:share", rclone));
    MountSetup setup;
    // With BatchMode ssh asks no questions, and with strict checking it refuses an unknown host
    // key. Three unanswered probes 15 seconds apart let it drop a silent connection after about 45
    // seconds.
    const std::string opts =
        "reconnect,ServerAliveInterval=15,ServerAliveCountMax=3,ConnectTimeout=10,"
        "BatchMode=yes,StrictHostKeyChecking=yes,idmap=user,nosuid,nodev";
    EXPECT_EQ(mountCommand(ssh, "/run/m/E", setup),
              (std::vector<std::string>{"sshfs", "-o", opts, "-p", "2222", "--", "me@host:/home/me", "/run/m/E"}));
    // Port 0 stands for none given, so "-p" is left out, and an empty user leaves no "@" before
    // the host.
    EXPECT_EQ(mountCommand(plain, "/run/m/E", setup),
              (std::vector<std::string>{"sshfs", "-o", opts, "--", "host:/", "/run/m/E"}));
    // ssh's messages go to a file, where its path can be given whole.
    setup.sshLog = "/run/m/.E.log";
    EXPECT_EQ(mountCommand(plain, "/run/m/E", setup),
              (std::vector<std::string>{"sshfs", "-o", opts, "-o", "ssh_command=ssh -E /run/m/.E.log", "--", "host:/",
                                        "/run/m/E"}));
    // A blank in the log's path would split it inside ssh_command, so the whole option is dropped
    // and the mount goes ahead without a log.
    setup.sshLog = "/run/my m/.E.log";
    EXPECT_EQ(mountCommand(plain, "/run/m/E", setup),
              (std::vector<std::string>{"sshfs", "-o", opts, "--", "host:/", "/run/m/E"}));
    setup.sshLog.clear();
    // The part common to both rclone commands; each expected list starts as a copy of it.
    const std::vector<std::string> rcloneStart = {"rclone", "mount", "--daemon", "--daemon-wait", "15s",
                                                  "--contimeout", "10s", "--dir-cache-time", "10s",
                                                  "--poll-interval", "0"};
    std::vector<std::string> expected = rcloneStart;
    expected.insert(expected.end(), {"--", "nas:share", "/run/m/F"});
    EXPECT_EQ(mountCommand(rclone, "/run/m/F", setup), expected);
    // The known-hosts option appears only when a path is set, and it has to come before "--" to
    // count as an option.
    setup.rcloneKnownHosts = "/root/.ssh/known_hosts";
    expected = rcloneStart;
    expected.insert(expected.end(), {"--sftp-known-hosts-file", "/root/.ssh/known_hosts", "--", "nas:share", "/run/m/F"});
    EXPECT_EQ(mountCommand(rclone, "/run/m/F", setup), expected);
}

TEST(NetDriveMount, WhyAMountFailed) {
    // For kNotStarted and kTimedOut the output is empty, so the code alone must settle the reason;
    // in the other cases it comes from the output.
    struct Case {
        NetEngine engine;
        const char* output;
        int code;
        const char* reason;
    } cases[] = {
        {NetEngine::sshfs, "", kNotStarted, "sshfs is not installed"},
        {NetEngine::rclone, "", kNotStarted, "rclone is not installed"},
        {NetEngine::sshfs, "", kTimedOut, "The host did not answer in time"},
        {NetEngine::sshfs,
         "No ED25519 host key is known for [127.0.0.1]:2222 and you have requested strict checking.\n"
         "Host key verification failed.\nread: Connection reset by peer\n",
         1, "The host key is not known - refused"},
        {NetEngine::rclone, "ssh: handshake failed: knownhosts: key is unknown", 1, "The host key is not known - refused"},
        {NetEngine::sshfs, "@ WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! @\nHost key verification failed.", 1,
         "The host key has changed - refused"},
        {NetEngine::rclone, "knownhosts: key mismatch", 1, "The host key has changed - refused"},
        {NetEngine::sshfs, "root@127.0.0.1: Permission denied (publickey).", 1, "The host refused the login"},
        {NetEngine::sshfs, "ssh: connect to host 127.0.0.1 port 1: Connection refused", 1, "Could not reach the host"},
        {NetEngine::rclone, "didn't find section in config file", 1, "No such rclone remote"},
        {NetEngine::sshfs, "fuse: device not found, try 'modprobe fuse' first", 1, "No FUSE device (/dev/fuse)"},
        {NetEngine::sshfs, "something else", 1, "Could not mount the network drive"},
    };
    for (const auto& c : cases) {
        // "Host key verification failed" occurs both for an unknown and for a changed key, so that
        // line alone cannot tell them apart. The "Connection reset by peer" after it must not turn
        // the answer into an unreachable host either.
        const std::string reason = mountFailureReason(c.engine, c.output, c.code);
        EXPECT_EQ(reason, c.reason) << c.output;
        // Each reason has to fit the width set aside for it, so a longer wording fails here.
        EXPECT_LE(reason.size(), kReasonWidth);
    }
}

TEST(NetDriveMount, TheMountsOfASessionFromTheMountTable) {
    // Lines in the form of Linux's mountinfo, where the fifth field is the mount point. It writes
    // a blank as the octal escape \040.
    const std::string info =
        "22 1 0:21 / / rw - ext4 /dev/vda rw\n"
        "40 22 0:40 / /run/user/0/vardeck/77-9/E rw,nosuid,nodev - fuse.sshfs root@h:/ rw\n"
        "41 22 0:41 / /run/user/0/vardeck/77-9/My\\040Drive/x rw - fuse.rclone r: rw\n"
        "42 22 0:42 / /run/user/0/vardeck/77-90/F rw - fuse.sshfs h:/ rw\n"
        "43 40 0:43 / /run/user/0/vardeck/77-9/E rw - fuse.sshfs h:/ rw\n";
    // E is mounted twice but listed once, and \040 comes back as a blank. The directory 77-90
    // begins with the same text as 77-9 but is not below it. The order of the result is checked
    // too.
    EXPECT_EQ(mountsBelow("/run/user/0/vardeck/77-9", info),
              (std::vector<std::string>{"/run/user/0/vardeck/77-9/My Drive/x", "/run/user/0/vardeck/77-9/E"}));
    // A prefix counts only up to a slash: "77" begins the text of "77-9", yet nothing is mounted
    // below a directory of that name.
    EXPECT_TRUE(mountsBelow("/run/user/0/vardeck/77", info).empty());
}

} // namespace
} // namespace vd
