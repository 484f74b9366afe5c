// Aliases of host names on a temporary drive C:: legal names, clashes, case twins,
// stability within a run and across runs, removed entries, and resolution back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "platform/dos.h"
#include "platform/internal/dos_names.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

class DosAlias : public test::HostDriveTest {
protected:
    // DOS name -> host name of every entry of a directory ("." and ".." left out). The
    // listing is kept as a window showing it would keep it: until the next listing of
    // the same directory has been read.
    std::map<std::string, std::string> names(Dos& dos, const std::string& dir) {
        std::map<std::string, std::string> out;
        FindData f;
        for (int ok = dos.findFirst(dir + "*.*", 0x16, f); ok; ok = dos.findNext(f)) {
            if (f.name == "." || f.name == "..") continue;
            std::string host;
            EXPECT_TRUE(dos.longName(dir + f.name, host)) << f.name;
            EXPECT_TRUE(out.emplace(f.name, host).second) << "duplicate " << f.name;
        }
        shown[{&dos, dir}] = f.listing;
        return out;
    }
    std::map<std::pair<Dos*, std::string>, std::shared_ptr<DirListing>> shown;
    // The DOS name of a host entry of the drive.
    std::string dosName(Dos& dos, const std::string& rel) {
        std::string p;
        if (!dos.fromHost(root + "/" + rel, p)) return "";
        return p.substr(p.find_last_of('\\') + 1);
    }
};

TEST_F(DosAlias, LegalNamesAppearUpperCasedAndResolveBack) {
    for (const char* n : {"readme.txt", "CONFIG.SYS", "Mixed.Bat", "noext"}) put(n);
    auto dos = makeDos();
    std::map<std::string, std::string> want = {
        {"README.TXT", "readme.txt"}, {"CONFIG.SYS", "CONFIG.SYS"},
        {"MIXED.BAT", "Mixed.Bat"}, {"NOEXT", "noext"}};
    EXPECT_EQ(names(*dos, "C:\\"), want);
    std::string host;
    ASSERT_TRUE(dos->toHost("c:\\readme.TXT", host));  // DOS names ignore case
    EXPECT_EQ(host, root + "/readme.txt");
}

TEST_F(DosAlias, LongNamesGetPlainAliases) {
    struct Case {
        const char* host;
        const char* alias;
    } cases[] = {
        {"My Document.docx", "MYDOCU~1.DOC"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {".bashrc", "BASHRC~1"},
        {"\xC3\x9C" "bersicht.pdf", "_BERSI~1.PDF"},
        {"Long Directory Name", "LONGDI~1"},
    };
    for (const auto& c : cases) put(c.host);
    auto dos = makeDos();
    auto got = names(*dos, "C:\\");
    ASSERT_EQ(got.size(), std::size(cases));
    for (const auto& c : cases) EXPECT_EQ(got[c.alias], c.host) << c.alias;
}

TEST_F(DosAlias, ClashesTakeAliasesFromTheirOwnNames) {
    // Both cut to MYDOCU and .DOC; a host file already spelled MYDOCU~1.DOC takes that name.
    const char* hosts[] = {"My Document.docx", "My Documentation.docx", "mydocu~1.doc",
                           "Photo Album.jpeg"};
    for (const char* h : hosts) put(h);
    auto dos = makeDos();
    auto got = names(*dos, "C:\\");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got["MYDOCU~1.DOC"], "mydocu~1.doc");
    EXPECT_EQ(got["PHOTOA~1.JPE"], "Photo Album.jpeg");
    for (const char* h : {"My Document.docx", "My Documentation.docx"}) {
        std::string a = dosnames::hashedAlias(dosnames::aliasParts(h), h, 0);
        EXPECT_EQ(got[a], h) << "a clash is resolved from the long name, not by position";
    }
}

TEST_F(DosAlias, CaseTwins) {
    struct Case {
        std::vector<std::string> hosts;
        std::map<std::string, std::string> fixed;  // names decided by the rule
        const char* nobody;                        // a name no twin may take
    } cases[] = {
        {{"Readme.txt", "README.TXT"}, {{"README.TXT", "README.TXT"}, {"README~1.TXT", "Readme.txt"}}, ""},
        {{"Readme.txt", "readme.txt"}, {}, "README.TXT"},
        {{"a.txt", "A.txt", "A.TXT"}, {{"A.TXT", "A.TXT"}}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string dir = "twins" + std::to_string(n++);
        for (const std::string& h : c.hosts) put(dir + "/" + h);
        auto dos = makeDos();
        std::string dosDir = "C:\\" + dosnames::upper(dir) + "\\";
        auto got = names(*dos, dosDir);
        EXPECT_EQ(got.size(), c.hosts.size()) << dir;
        for (const auto& [alias, host] : c.fixed) EXPECT_EQ(got[alias], host) << dir;
        if (*c.nobody) {
            EXPECT_EQ(got.count(c.nobody), 0u) << dir;
            std::string host;
            EXPECT_FALSE(dos->longName(dosDir + c.nobody, host)) << dir;
        }
    }
}

TEST_F(DosAlias, SameAliasesWhateverTheHostOrder) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 40; ++i) hosts.push_back("Quarterly report part " + std::to_string(i) + ".docx");
    for (const char* h : {"Readme.txt", "readme.txt", "README.TXT", "My Document.docx", "notes.txt"})
        hosts.push_back(h);
    for (const std::string& h : hosts) put("first/" + h);
    std::reverse(hosts.begin(), hosts.end());
    for (const std::string& h : hosts) put("second/" + h);
    auto dos = makeDos();
    auto a = names(*dos, "C:\\FIRST\\");
    auto b = names(*dos, "C:\\SECOND\\");
    EXPECT_EQ(a.size(), hosts.size());
    EXPECT_EQ(a, b);
    // And the next run names them alike.
    auto again = makeDos();
    EXPECT_EQ(names(*again, "C:\\FIRST\\"), a);
}

TEST_F(DosAlias, ShownAliasesKeepNamingTheirEntriesWhenFilesAreAdded) {
    put("My Document.docx");
    put("readme.txt");
    auto dos = makeDos();
    auto before = names(*dos, "C:\\");
    ASSERT_EQ(before["MYDOCU~1.DOC"], "My Document.docx");
    ASSERT_EQ(before["README.TXT"], "readme.txt");
    put("My Documents.docx");  // cuts to the same MYDOCU and .DOC
    put("README.TXT");         // a case twin of a name already shown
    auto after = names(*dos, "C:\\");
    EXPECT_EQ(after["MYDOCU~1.DOC"], "My Document.docx");
    EXPECT_EQ(after["README.TXT"], "readme.txt");
    EXPECT_EQ(after.size(), 4u);
    for (const auto& [alias, host] : before) EXPECT_EQ(after[alias], host);
    // A new run sees the clash from the start: both long names take hashed aliases.
    auto next = makeDos();
    EXPECT_EQ(dosName(*next, "My Document.docx"),
              dosnames::hashedAlias(dosnames::aliasParts("My Document.docx"), "My Document.docx", 0));
}

TEST_F(DosAlias, AliasOfARemovedEntryNamesNothing) {
    put("My Document.docx", "old");
    auto dos = makeDos();
    ASSERT_EQ(names(*dos, "C:\\")["MYDOCU~1.DOC"], "My Document.docx");
    fs::remove(root + "/My Document.docx");
    // Without a new listing the alias already names nothing...
    EXPECT_EQ(dos->open("C:\\MYDOCU~1.DOC", Dos::kRead), -1);
    // ...and a new long name that would cut to it does not inherit it.
    put("My Documents.docx", "new");
    auto now = names(*dos, "C:\\");
    EXPECT_EQ(now.count("MYDOCU~1.DOC"), 0u);
    EXPECT_EQ(now.size(), 1u);
    std::string host;
    EXPECT_FALSE(dos->longName("C:\\MYDOCU~1.DOC", host));
    // A name typed by the user cannot take the reserved alias either.
    EXPECT_EQ(dos->create("C:\\MYDOCU~1.DOC"), -1);
    EXPECT_FALSE(fs::exists(root + "/mydocu~1.doc"));
    // The entry itself coming back is named as before.
    put("My Document.docx", "back");
    EXPECT_EQ(names(*dos, "C:\\")["MYDOCU~1.DOC"], "My Document.docx");
}

TEST_F(DosAlias, PathsThroughAliasesReachTheHost) {
    put("Long Directory Name/Another Long One/file name.text", "payload");
    auto dos = makeDos();
    std::string dosPath;
    ASSERT_TRUE(dos->fromHost(root + "/Long Directory Name/Another Long One/file name.text", dosPath));
    EXPECT_EQ(dosPath, "C:\\LONGDI~1\\ANOTHE~1\\FILENA~1.TEX");
    int h = dos->open(dosPath, Dos::kRead);
    ASSERT_GE(h, 0);
    char buf[16] = {};
    EXPECT_EQ(dos->read(h, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "payload");
    dos->close(h);
    std::string host;
    ASSERT_TRUE(dos->longName(dosPath, host));
    EXPECT_EQ(host, "file name.text");
    ASSERT_TRUE(dos->changeDir("C:\\LONGDI~1\\ANOTHE~1"));
    std::string cur;
    ASSERT_TRUE(dos->getCurrentDir(dos->currentDrive(), cur));
    EXPECT_EQ(cur, "LONGDI~1\\ANOTHE~1");
    EXPECT_EQ(fs::current_path(), fs::path(root + "/Long Directory Name/Another Long One"));
    ASSERT_TRUE(dos->toHost("FILENA~1.TEX", host));  // relative to the current directory
    EXPECT_EQ(host, root + "/Long Directory Name/Another Long One/file name.text");
    ASSERT_TRUE(dos->toHost("..\\NEW.TXT", host));  // a new name is taken in lower case
    EXPECT_EQ(host, root + "/Long Directory Name/new.txt");
}

TEST_F(DosAlias, LongNamesSurviveMovesAndNewNamesAreLowerCase) {
    put("from/My Document.docx", "doc");
    fs::create_directories(root + "/to");
    auto dos = makeDos();
    ASSERT_EQ(names(*dos, "C:\\FROM\\")["MYDOCU~1.DOC"], "My Document.docx");
    // Moved under its alias, the entry keeps its host name.
    ASSERT_TRUE(dos->rename("C:\\FROM\\MYDOCU~1.DOC", "C:\\TO\\MYDOCU~1.DOC"));
    EXPECT_TRUE(fs::exists(root + "/to/My Document.docx"));
    EXPECT_EQ(names(*dos, "C:\\TO\\")["MYDOCU~1.DOC"], "My Document.docx");
    // Renamed to a typed name, it takes that name in lower case.
    ASSERT_TRUE(dos->rename("C:\\TO\\MYDOCU~1.DOC", "C:\\TO\\LETTER.DOC"));
    EXPECT_TRUE(fs::exists(root + "/to/letter.doc"));
    // A copy made with its source's long name keeps it; new names are lower case.
    std::string longHost = "Copied Long Name.text";
    int h = dos->create("C:\\TO\\COPIED~1.TEX", &longHost);
    ASSERT_GE(h, 0);
    dos->close(h);
    EXPECT_TRUE(fs::exists(root + "/to/Copied Long Name.text"));
    h = dos->create("C:\\TO\\Fresh.Txt");
    ASSERT_GE(h, 0);
    dos->close(h);
    EXPECT_TRUE(fs::exists(root + "/to/fresh.txt"));
    ASSERT_TRUE(dos->makeDir("C:\\TO\\NEWDIR"));
    EXPECT_TRUE(fs::is_directory(root + "/to/newdir"));
    std::set<std::string> want = {"COPIED~1.TEX", "FRESH.TXT", "LETTER.DOC", "NEWDIR"};
    std::set<std::string> got;
    for (const auto& [alias, host] : names(*dos, "C:\\TO\\")) got.insert(alias);
    EXPECT_EQ(got, want);
}

TEST_F(DosAlias, DirectoriesDeeperThan64CharactersCannotBeEntered) {
    std::string host = root, dos = "C:";
    for (int i = 0; i < 6; ++i) {  // 6 x "\DDDDDDDD" = 54 characters
        host += "/dddddddd";
        dos += "\\DDDDDDDD";
    }
    fs::create_directories(host + "/eeeee.eee");   // "\EEEEE.EEE" makes 64
    fs::create_directories(host + "/eeeee.eeee");  // not an 8.3 name: alias EEEEE~1.EEE, 65
    auto d = makeDos();
    EXPECT_TRUE(d->changeDir(dos + "\\EEEEE.EEE"));
    std::string cur;
    d->getCurrentDir(driveOfLetter('C'), cur);
    EXPECT_EQ(cur.size(), 63u);
    EXPECT_FALSE(d->changeDir(dos + "\\EEEEE~1.EEE"));
    d->getCurrentDir(driveOfLetter('C'), cur);
    EXPECT_EQ(cur.size(), 63u) << "a failed change keeps the directory";
}

// --- names forgotten once nothing shows them ------------------------------------------------

TEST_F(DosAlias, ANameOnTheWayToAHeldListingStaysReserved) {
    put("Long Directory Name/file.txt");
    auto dos = makeDos();
    ASSERT_EQ(names(*dos, "C:\\LONGDI~1\\").count("FILE.TXT"), 1u);  // a window inside it
    fs::remove_all(root + "/Long Directory Name");
    fs::create_directory(root + "/Long Directory Names");  // cuts to LONGDI as well
    names(*dos, "C:\\");
    auto now = names(*dos, "C:\\");
    EXPECT_EQ(now.count("LONGDI~1"), 0u);
    EXPECT_EQ(now.size(), 1u);
    EXPECT_NE(dosName(*dos, "Long Directory Names"), "LONGDI~1");
    // With the window inside closed, the next listing of C:\ forgets the old name.
    size_t before = dos->nameTableSize().records;
    shown.erase({dos.get(), "C:\\LONGDI~1\\"});
    names(*dos, "C:\\");
    names(*dos, "C:\\");
    EXPECT_EQ(dos->nameTableSize().records, before - 1);
    std::string host;
    EXPECT_FALSE(dos->longName("C:\\LONGDI~1", host));
}

TEST_F(DosAlias, RoundsOfNewNamesKeepTheTablesAtWhatExistsAndIsShown) {
    // Eight rounds of 1,000 new long names in one directory, the previous round's taken
    // away, the window read again: the table holds this round and the round the window
    // showed while it read, not every name there ever was.
    constexpr size_t kNames = 1000;
    auto dos = makeDos();
    size_t firstPool = 0;
    for (size_t round = 0; round < 8; ++round) {
        for (size_t k = 0; k < kNames; ++k) {
            put("Monthly statement " + std::to_string(round * kNames + k) + ".pdf");
            if (round > 0) fs::remove(root + "/Monthly statement " + std::to_string((round - 1) * kNames + k) + ".pdf");
        }
        ASSERT_EQ(names(*dos, "C:\\").size(), kNames);
        Dos::NameTableSize t = dos->nameTableSize();
        EXPECT_LE(t.records, 2 * kNames) << "round " << round;
        if (round == 1) firstPool = t.poolBytes;
        if (round > 1) {
            EXPECT_LE(t.poolBytes, firstPool + firstPool / 4) << "round " << round;
        }
    }
}

TEST_F(DosAlias, TablesOfEmptiedDirectoriesAreLetGo) {
    constexpr int kDirs = 150;
    for (int k = 0; k < kDirs; ++k) put("dir" + std::to_string(k) + "/file.txt");
    auto dos = makeDos();
    for (int k = 0; k < kDirs; ++k) {
        std::string dir = "C:\\DIR" + std::to_string(k);
        ASSERT_EQ(names(*dos, dir + "\\").count("FILE.TXT"), 1u) << dir;
        shown.clear();
        ASSERT_TRUE(dos->remove(dir + "\\FILE.TXT"));
        ASSERT_TRUE(dos->removeDir(dir));
    }
    EXPECT_LT(dos->nameTableSize().tables, 70u);
}

} // namespace
} // namespace vd
