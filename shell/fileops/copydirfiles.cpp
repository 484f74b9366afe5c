// The files of one directory of a tree walk (not its subdirectories) copied into another,
// its symbolic links as links.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// A plain file of the listing, copied with others at once where the target allows.
bool plainFile(const TreeEntry& e) { return e.kind == TreeEntry::Kind::file && fileInTree(e); }

// One entry through the copy engine, an Esc check first: 0 stop, 1 go on.
int copyOneItem(Shell& s, const TreeDir& from, const TreeEntry& e, const TreeDir& to) {
    CopyResult result = CopyResult::stop;
    CopiedItem copied;
    if (!escAborts(s))
        result = e.kind == TreeEntry::Kind::link ? copyLinkItem(s, from, e, to)
                                                 : copyFileIn(s, from, e, to, s.ops.record ? &copied : nullptr);
    if (result == CopyResult::copied) {
        if (s.ops.record && e.kind != TreeEntry::Kind::link) {
            copied.name = e.name;
            noteCopied(s, std::move(copied));
        }
        return 1;
    }
    keepOriginals(s);
    return result == CopyResult::stop ? 0 : 1;
}

// A run of plain files copied at once; what was left out goes through the engine one by
// one, in listing order. Esc is looked for every 50 ms of the work: a key waiting ends
// the run early and is answered as between single copies. 0 stop, 1 go on.
int copyPlainRun(Shell& s, const TreeDir& from, std::vector<const TreeEntry*> run, const TreeDir& to) {
    std::vector<BatchCopy> done;
    while (!run.empty()) {
        // A key that came during the work before is looked for at once: a run may well
        // end before its first look.
        bool keyed = s.kit.keyReady();
        // The run stands for one copy buffer; without one the files go one by one.
        size_t dealt = !keyed && s.m.alloc.take(kCopyBufferSize)
                    ? s.dos.copyFilesIn(from, run, to, done, [&] { return keyed = keyed || s.kit.keyReady(); })
                    : 0;
        for (size_t k = 0; k < dealt; ++k) {
            const TreeEntry& e = *run[k];
            if (!done[k].copied) {
                if (!copyOneItem(s, from, e, to)) return 0;
                continue;
            }
            if (!s.ops.record) continue;
            CopiedItem copied;
            copied.name = e.name;
            copied.host = e.host;
            copied.stamp = done[k].source;
            noteCopied(s, std::move(copied));
        }
        run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(dealt));
        if (dealt == 0 && !keyed) {
            // Nothing could be begun at once: the rest one by one.
            for (const TreeEntry* e : run)
                if (!copyOneItem(s, from, *e, to)) return 0;
            return 1;
        }
        if (keyed && escAborts(s)) {
            keepOriginals(s);
            return 0;
        }
    }
    return 1;
}

} // namespace

int copyTreeFiles(Shell& s, const TreeDir& from, const std::vector<TreeEntry>& listed, const TreeDir& to) {
    // Runs of plain files go at once into a directory that takes them so; the rest one
    // by one, in listing order.
    const bool atOnce = s.dos.copiesAtOnce(to);
    std::vector<const TreeEntry*> run;
    for (size_t k = 0; k <= listed.size(); ++k) {
        if (k < listed.size() && atOnce && plainFile(listed[k])) {
            run.push_back(&listed[k]);
            continue;
        }
        if (run.size() == 1 && !copyOneItem(s, from, *run.front(), to)) return 0;
        if (run.size() > 1 && !copyPlainRun(s, from, run, to)) return 0;
        run.clear();
        if (k == listed.size()) break;
        const TreeEntry& e = listed[k];
        if ((fileInTree(e) || specialInTree(e)) && !copyOneItem(s, from, e, to)) return 0;
    }
    return 1;
}

CopyResult copyLinkItem(Shell& s, const TreeDir& from, const TreeEntry& entry, const TreeDir& to) {
    CopyFault fault = CopyFault::none;
    // For a move the link is noted as it was before its text was read: one replaced
    // meanwhile does not match, and stays.
    CopiedItem copied;
    bool noted = s.ops.record && s.dos.stampEntry(from, entry.host, copied.stamp);
    if (s.dos.copyLink(from, entry, to, fault)) {
        if (noted) {
            copied.name = entry.name;
            copied.host = entry.host;
            noteCopied(s, std::move(copied));
        }
        return CopyResult::copied;
    }
    if (s.dos.lastError() == kErrFileExists) {
        // A file or directory of that name: kept, and the link is not copied.
        TreeEntry there;
        if (s.dos.findEntry(to, entry.name, there) && there.kind == TreeEntry::Kind::directory) {
            messageBox(s, "Directory of same name exists... SKIPPING");
        } else {
            tellPath(s, joinPath(to.dosPath(), entry.name), " already exists!  Skipping...");
        }
        return CopyResult::skipped;
    }
    if (fault == CopyFault::source)
        return skipOrAbort(s, "Error reading source file (bad sector?)", joinPath(from.dosPath(), entry.name));
    return skipOrAbort(s, "Error writing destination! (bad sector?)", joinPath(to.dosPath(), entry.name));
}

} // namespace vd
