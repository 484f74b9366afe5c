// The DOS layer's per-directory name table: its index under many insertions and removals,
// and names that stay put while a large directory changes around them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/internal/dos_dircache.h"
#include "platform/internal/dos_names.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

using dosdir::DirCache;
using dosdir::IndexTable;
using dosdir::kNoRecord;

TEST(DosDirIndex, AgreesWithAMapUnderRandomInsertsAndErases) {
    // 3,000 keys, 60,000 operations: the table grows, and entries leave from the middle
    // of long probe runs.
    std::vector<std::string> keys;
    char buf[16];
    for (int i = 0; i < 3000; ++i) {
        std::snprintf(buf, sizeof buf, "k%d", i * 7919 % 3001);
        keys.emplace_back(buf);
    }
    auto keyOf = [&](uint32_t v) { return std::string_view(keys[v]); };
    IndexTable t;
    std::map<std::string, uint32_t> ref;
    std::mt19937 rng(5);
    for (int step = 0; step < 60000; ++step) {
        auto v = static_cast<uint32_t>(rng() % keys.size());
        if (rng() % 3 == 0) {
            t.erase(v, keyOf);
            auto it = ref.find(keys[v]);
            if (it != ref.end() && it->second == v) ref.erase(it);
        } else {
            uint32_t got = t.emplace(v, keyOf);
            auto [it, added] = ref.emplace(keys[v], v);
            ASSERT_EQ(got, it->second) << "step " << step;
            (void)added;
        }
        if (step % 1000 == 0) {
            ASSERT_EQ(t.size(), ref.size());
            for (const std::string& k : keys) {
                auto it = ref.find(k);
                ASSERT_EQ(t.find(k, keyOf), it == ref.end() ? kNoRecord : it->second) << k;
            }
        }
    }
}

TEST(DosDirGroups, KeysEqualExactlyWhenCutNamesAre) {
    using dosnames::aliasParts;
    using dosnames::groupKey;
    auto key = [](const char* host) { return groupKey(aliasParts(host)); };
    EXPECT_EQ(key("My Document.docx"), key("My Documentary.doc"));  // MYDOCU + DOC
    EXPECT_EQ(key("mydocu.DOC"), key("My Docu.doc"));
    EXPECT_NE(key("My Document.docx"), key("My Document.txt"));
    EXPECT_NE(key("My Document.docx"), key("My Docu"));
    EXPECT_NE(key("ABC.D"), key("ABCD"));
    EXPECT_NE(key("AB.CD"), key("ABC.D"));
    EXPECT_NE(key("a~b.c"), key("a_b.c"));
    EXPECT_NE(key("x"), 0u);
}

class DosDirTable : public ::testing::Test {
protected:
    void touch(const std::string& name) {
        int fd = ::open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Host name -> DOS name of every entry the read lists.
    std::map<std::string, std::string> read(DirCache& c) {
        std::vector<uint32_t> order;
        DIR* d = opendir(dir.c_str());
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(c.refresh(d, &order), 0);
        closedir(d);
        std::map<std::string, std::string> out;
        for (uint32_t i : order) {
            const dosdir::NameRec& r = c.at(i);
            EXPECT_TRUE(out.emplace(c.host(r), r.dos()).second) << "listed twice: " << c.host(r);
        }
        return out;
    }
    test::TempDir tmp{"vd-dos-dircache"};
    const std::string& dir = tmp.path;
};

TEST_F(DosDirTable, NamesStayPutWhileALargeDirectoryChanges) {
    DirCache c;
    std::map<std::string, std::string> given;  // every name ever handed out
    std::set<std::string> onDisk;
    int next = 0;
    auto add = [&](int n) {
        for (int k = 0; k < n; ++k, ++next) {
            std::string h = std::to_string(next);
            if (next % 4 == 0) h.insert(0, "n").append(".txt");
            else h.insert(0, "Quarterly figures ").append(".xlsx");
            touch(h);
            onDisk.insert(h);
        }
    };
    add(3000);
    for (int round = 0; round < 4; ++round) {
        auto seen = read(c);
        ASSERT_EQ(seen.size(), onDisk.size());
        std::set<std::string> dosNames;
        for (const auto& [host, dos] : seen) {
            ASSERT_TRUE(onDisk.count(host)) << host;
            ASSERT_TRUE(dosNames.insert(dos).second) << "two entries named " << dos;
            ASSERT_TRUE(isLegal83(dos)) << dos;
            auto [it, fresh] = given.emplace(host, dos);
            EXPECT_EQ(it->second, dos) << host << " renamed";
            const dosdir::NameRec* r = c.byDos(dos);
            ASSERT_NE(r, nullptr) << dos;
            EXPECT_EQ(c.host(*r), host);
            ASSERT_EQ(c.byHost(host), r);
        }
        // Take every third entry away (some of them told, as this layer would), add new ones.
        int k = 0;
        for (auto it = onDisk.begin(); it != onDisk.end();) {
            if (k++ % 3 != 0) {
                ++it;
                continue;
            }
            ::unlink((dir + "/" + *it).c_str());
            if (k % 2) {
                c.gone(*it);
                EXPECT_FALSE(c.present(*c.byHost(*it))) << *it;
            }
            it = onDisk.erase(it);
        }
        add(700);
    }
    // A removed entry's alias names nothing new: no host name came to carry another's name.
    std::map<std::string, std::string> owner;
    for (const auto& [host, dos] : given) EXPECT_TRUE(owner.emplace(dos, host).second) << dos;
}

// --- forgetting -------------------------------------------------------------------------------

// A window on the directory as the DOS layer serves it: each listing is read, forgets
// what no held listing can show, and is then held until the window reads again or closes.
class Window {
public:
    explicit Window(DirCache& c) : c_(c) {}
    ~Window() { close(); }
    // Read again: the names shown so far are given up first, as a window drops its
    // entries before it reads.
    void read(const std::string& dir) {
        close();
        std::vector<uint32_t> order;
        DIR* d = opendir(dir.c_str());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(c_.refresh(d, &order), 0);
        closedir(d);
        c_.forget(&order);
        gen_ = c_.hold();
        open_ = true;
        for (uint32_t i : order) shown[std::string(c_.at(i).dos())] = std::string(c_.host(c_.at(i)));
    }
    void close() {
        if (open_) c_.unhold(gen_);
        open_ = false;
        shown.clear();
    }
    // Every name shown names its entry or nothing, never another entry.
    void expectNamesHold() const {
        for (const auto& [dos, host] : shown) {
            const dosdir::NameRec* r = c_.byDos(dos);
            if (r && !r->tomb()) {
                EXPECT_EQ(c_.host(*r), host) << dos << " now names another entry";
            }
        }
    }
    std::map<std::string, std::string> shown;  // DOS name -> host name

private:
    DirCache& c_;
    uint32_t gen_ = 0;
    bool open_ = false;
};

TEST_F(DosDirTable, AGoneNameStaysReservedWhileAHeldListingShowsIt) {
    DirCache c;
    touch("My Document.docx");
    Window w(c);
    w.read(dir);
    ASSERT_EQ(w.shown["MYDOCU~1.DOC"], "My Document.docx");
    ::unlink((dir + "/My Document.docx").c_str());
    touch("My Documents.docx");  // would take MYDOCU~1.DOC if it were free
    Window other(c);
    other.read(dir);
    EXPECT_EQ(other.shown.count("MYDOCU~1.DOC"), 0u);
    ASSERT_NE(c.byDos("MYDOCU~1.DOC"), nullptr);
    w.expectNamesHold();
    // Once no listing shows it, the next listing forgets it.
    w.close();
    other.read(dir);
    EXPECT_EQ(c.byDos("MYDOCU~1.DOC"), nullptr);
    EXPECT_EQ(c.size(), 1u);
}

TEST_F(DosDirTable, RoundsOfNewNamesKeepTheTableAtWhatExists) {
    // Eight rounds: 2,000 new long names (aliases, many of them hashed), the previous
    // round's taken away, the window read again.
    constexpr int kNames = 2000;
    DirCache c;
    Window w(c);
    size_t firstPool = 0;
    for (int round = 0; round < 8; ++round) {
        for (int k = 0; k < kNames; ++k) {
            touch("Quarterly figures " + std::to_string(round * kNames + k) + ".xlsx");
            if (round > 0) ::unlink((dir + "/Quarterly figures " + std::to_string((round - 1) * kNames + k) + ".xlsx").c_str());
        }
        w.read(dir);
        ASSERT_EQ(w.shown.size(), static_cast<size_t>(kNames));
        EXPECT_EQ(c.size(), static_cast<size_t>(kNames)) << "round " << round;
        if (round == 0) firstPool = c.poolBytes();
        EXPECT_LE(c.poolBytes(), firstPool + firstPool / 4) << "round " << round;
    }
}

TEST_F(DosDirTable, NoShownNameEverComesToNameAnotherEntry) {
    // Families of names that cut alike (FAM0XY.DOC ...): a name alone in its family
    // takes the plain alias, which another name of the family would take once it is
    // free. Names are taken away and made again at random, some through this layer;
    // three windows read, close or stay as they are.
    DirCache c;
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < 3; ++i) windows.push_back(std::make_unique<Window>(c));
    std::set<std::string> onDisk;
    std::mt19937 rng(11);
    for (int step = 0; step < 300; ++step) {
        for (int k = 0; k < 6; ++k) {
            std::string h = "Fam" + std::to_string(rng() % 8) + "xy v" + std::to_string(rng() % 3) + ".docx";
            if (onDisk.count(h)) {
                ::unlink((dir + "/" + h).c_str());
                if (rng() % 2) c.gone(h);
                onDisk.erase(h);
            } else {
                touch(h);
                onDisk.insert(h);
            }
        }
        Window& w = *windows[rng() % windows.size()];
        if (rng() % 4 == 0) w.close();
        else w.read(dir);
        for (const auto& x : windows) x->expectNamesHold();
        if (HasFailure()) FAIL() << "step " << step;
    }
    // With every window closed, one listing leaves at most an eighth of the table gone.
    for (auto& x : windows) x->close();
    Window last(c);
    last.read(dir);
    EXPECT_EQ(last.shown.size(), onDisk.size());
    EXPECT_LE((c.size() - onDisk.size()) * 8, c.size());
}

TEST_F(DosDirTable, NothingIsForgottenWhileASearchIsOpen) {
    // Record numbers of an open search stay valid: the table keeps its numbering.
    DirCache c;
    for (int k = 0; k < 50; ++k) touch("Long name number " + std::to_string(k) + ".text");
    Window w(c);
    w.read(dir);
    for (int k = 0; k < 50; ++k) ::unlink((dir + "/Long name number " + std::to_string(k) + ".text").c_str());
    w.close();
    c.searchBegun();
    std::vector<uint32_t> order;
    DIR* d = opendir(dir.c_str());
    ASSERT_EQ(c.refresh(d, &order), 0);
    closedir(d);
    EXPECT_EQ(c.forget(&order), 0u);
    EXPECT_EQ(c.size(), 50u);
    c.searchEnded();
    EXPECT_EQ(c.forget(&order), 50u);
    EXPECT_EQ(c.size(), 0u);
}

// --- listing an unchanged directory ------------------------------------------------------------

class DosDirFresh : public DosDirTable {
protected:
    struct stat dirStat() {
        struct stat st {};
        EXPECT_EQ(::stat(dir.c_str(), &st), 0);
        return st;
    }
    // A read as the DOS layer makes it, noted as seen `later` seconds after the
    // directory's last change.
    std::vector<uint32_t> readAndNote(DirCache& c, int later = 10) {
        std::vector<uint32_t> order;
        DIR* d = opendir(dir.c_str());
        EXPECT_EQ(c.refresh(d, &order), 0);
        closedir(d);
        struct stat st = dirStat();
        int64_t changed = std::max(int64_t(st.st_mtim.tv_sec), int64_t(st.st_ctim.tv_sec));
        c.noteRead(st, (changed + later) * 1000000000);
        return order;
    }
};

TEST_F(DosDirFresh, AListingOfAnUnchangedDirectoryTakesTheLatestReadsOrder) {
    for (const char* n : {"Long name one.text", "Long name two.text", "SHORT.TXT"}) touch(n);
    DirCache c;
    std::vector<uint32_t> order = readAndNote(c), again;
    ASSERT_EQ(order.size(), 3u);
    // Lent to the search that read it: none to take until it comes back.
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
    std::vector<uint32_t> kept = order;
    c.giveBackOrder(std::move(order), c.generation());
    ASSERT_TRUE(c.orderOfLastRead(dirStat(), again));
    EXPECT_EQ(again, kept);
    c.giveBackOrder(std::move(again), c.generation());
    // A new entry changes the directory: read again.
    touch("Long name three.text");
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
}

TEST_F(DosDirFresh, AnEntryThisLayerRemovedEndsTheLatestOrder) {
    // As on a file system that keeps a directory's times when an entry goes (rclone's
    // mounts): the entry is not unlinked, the table only told.
    for (const char* n : {"Long name one.text", "Long name two.text", "SHORT.TXT"}) touch(n);
    DirCache c;
    std::vector<uint32_t> order = readAndNote(c), again;
    c.giveBackOrder(std::move(order), c.generation());
    c.gone("SHORT.TXT");
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
}

TEST_F(DosDirFresh, NoLatestOrderRightAfterAChangeNorAfterAnotherRead) {
    touch("Long name one.text");
    DirCache c;
    // Read within the seconds after the change: its time stamps may hide one that follows.
    std::vector<uint32_t> order = readAndNote(c, 1), again;
    c.giveBackOrder(std::move(order), c.generation());
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
    // An order taken before a newer read is not given back.
    order = readAndNote(c);
    uint32_t gen = c.generation();
    readAndNote(c);
    c.giveBackOrder(std::move(order), gen);
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
}

TEST_F(DosDirFresh, AModificationTimeSetBackStillCountsAsAChange) {
    touch("Long name one.text");
    DirCache c;
    std::vector<uint32_t> order = readAndNote(c);
    c.giveBackOrder(std::move(order), c.generation());
    struct stat before = dirStat();
    touch("Long name two.text");
    // As an archiver restores a directory's time: only the change time tells.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    std::vector<uint32_t> again;
    EXPECT_FALSE(c.orderOfLastRead(dirStat(), again));
}

} // namespace
} // namespace vd
