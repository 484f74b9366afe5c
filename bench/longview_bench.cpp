// The long-name view against the 8.3 view on a window of 100,000 entries, in the
// process on a headless machine: the window read again and drawn (readDirectory with
// its sort, layout and first frame; the directory unchanged), for the name, type and no
// sort orders, and paging through it (PgDn, 200 pages, each frame presented). Medians
// of paired runs; the ratio is long-name view / 8.3 view. Goal: at most 1.10.
//
//   longview_bench [rounds]   (paired runs, at least 5; 11)
//   longview_bench --pages-only [rounds]   the paging alone, for a profiler
#include "bench/bench_shell.h"

namespace {

using vdbench::median;

constexpr int kEntries = 100000;
constexpr int kPages = 200;
constexpr double kGoal = 1.10;

// 8.3 names, long ASCII names, long names with letters beyond ASCII and wide ones; one
// in 50 a directory.
void fillDirectory(const std::string& dir) {
    for (int i = 0; i < kEntries; ++i) {
        char name[96];
        switch (i % 4) {
        case 0: std::snprintf(name, sizeof name, "F%06d.DAT", i); break;
        case 1: std::snprintf(name, sizeof name, "report_%06d_final.txt", i); break;
        case 2: std::snprintf(name, sizeof name, "Bericht Grüße %06d.odt", i); break;
        default: std::snprintf(name, sizeof name, "報告書 %06d 最終版.xlsx", i); break;
        }
        const std::string path = dir + "/" + name;
        if (i % 50 == 0) {
            ::mkdir(path.c_str(), 0755);
            continue;
        }
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool pagesOnly = argc > 1 && std::string(argv[1]) == "--pages-only";
    const int rounds = std::max(5, argc > 1 + pagesOnly ? std::atoi(argv[1 + pagesOnly]) : 11);
    const std::string d = bench::makeTemp("d");
    fillDirectory(d);
    bool met = true;
    {
        bench::HeadlessShell b(d);
        vd::Shell& s = b.shell;
        if (b.openWindow("C:") != 0) {
            std::printf("the window could not be opened\n");
            return 1;
        }
        vd::zoomWindow(s, 0);
        vd::DirWindow& w = *s.desk.dirWindows[0];
        std::printf("long-name view against 8.3 view, %d entries, window %dx%d, %d pairs:\n", w.entryCount, w.width,
                    w.height, rounds);
        auto read = [&](bool longNames) {
            return [&, longNames] {
                w.longNames = longNames;
                const auto t0 = bench::Clock::now();
                b.m.hidePointer();
                vd::readDirectory(s, w, 0);
                b.m.present();
                return bench::msSince(t0);
            };
        };
        auto page = [&](bool longNames) {
            return [&, longNames] {
                if (w.longNames != longNames) {
                    w.longNames = longNames;
                    vd::readDirectory(s, w, 0);
                }
                vd::scrollRows(s, 0, -w.entryCount);
                const auto t0 = bench::Clock::now();
                for (int k = 0; k < kPages; ++k) {
                    vd::scrollRows(s, 0, w.height);
                    b.m.present();
                }
                return bench::msSince(t0);
            };
        };
        auto report = [&](const char* what, const vdbench::Paired& p) {
            const double ratio = median(p.ratio);
            const bool ok = p.ok && ratio <= kGoal;
            met = met && ok;
            std::printf("  %-28s 8.3 view %8.2f ms, long-name view %8.2f ms: ratio %.3f%s\n", what, median(p.a),
                        median(p.b), ratio, ok ? "" : " (goal NOT met)");
        };
        for (int order : {vd::sortName, vd::sortType, vd::sortNone}) {
            if (pagesOnly) break;
            w.sortOrder = static_cast<int16_t>(order);
            const char* names[] = {"read and drawn, no sort", "read and drawn, by name", "", "",
                                   "read and drawn, by type"};
            report(names[order], vdbench::pairedRuns(rounds, read(false), read(true)));
        }
        w.sortOrder = vd::sortName;
        report("200 pages drawn", vdbench::pairedRuns(rounds, page(false), page(true)));
        // The sorts alone, on the entries as read (no figure of the goal: for finding
        // where the time goes).
        w.longNames = true;
        w.sortOrder = vd::sortNone;
        vd::readDirectory(s, w, 0);
        const std::vector<vd::FileEntry> asRead = w.entries;
        for (int order : {vd::sortName, vd::sortType}) {
            auto sortAlone = [&](bool longNames) {
                return [&, longNames, order] {
                    w.entries = asRead;
                    w.sortOrder = static_cast<int16_t>(order);
                    const auto t0 = bench::Clock::now();
                    if (longNames) vd::sortLongEntries(w);
                    else vd::sortEntries(w.entries, w.entryCount, order);
                    return bench::msSince(t0);
                };
            };
            const vdbench::Paired p = vdbench::pairedRuns(rounds, sortAlone(false), sortAlone(true));
            std::printf("  %-28s 8.3 view %8.2f ms, long-name view %8.2f ms (no goal)\n",
                        order == vd::sortName ? "the sort alone, by name" : "the sort alone, by type", median(p.a),
                        median(p.b));
        }
    }
    std::printf("goal: at most %.2f times the 8.3 view: %s\n", kGoal, met ? "met" : "NOT met");
    bench::removeTree(d);
    return 0;
}
