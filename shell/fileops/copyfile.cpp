// The copy engine: one regular file from a full source path to a full destination path,
// through a buffer of at most 65400 bytes, into a new file that takes the destination's
// place only when every byte and the date are written and the source is still as it was
// when the copy began. Every problem is put to the user in a choice box whose answer
// tells the caller to skip this file or to stop.
#include <memory>
#include <new>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// Files above this size are copied with an Esc check and a progress bar between chunks.
constexpr int64_t kBigFile = int64_t(32) << 20;
// Between chunks the Esc check comes once the clock has ticked (a tick is 55 ms), and
// at the latest after this much data.
constexpr int64_t kBytesPerCheck = int64_t(1) << 20;
constexpr int kBarCells = 20;

// The copy buffer, through the allocation point; while it is held the allocator has that
// much less to hand out.
class CopyBuffer {
public:
    explicit CopyBuffer(Shell& s) : s_(s) {
        size_ = kCopyBufferSize;
        if (s.m.alloc.available < size_) size_ = static_cast<size_t>(s.m.alloc.available);
        // No memory to spare at all is an allocation that fails, not an empty buffer.
        if (size_ == 0 || !s.m.alloc.take(size_)) return;
        data_.reset(new (std::nothrow) char[size_]);
        if (data_) s.m.alloc.available -= size_;
    }
    ~CopyBuffer() { release(); }
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;
    char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    void release() {
        if (!data_) return;
        data_.reset();
        s_.m.alloc.available += size_;
    }

private:
    Shell& s_;
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// Row 1 of the progress box while a big file is copied: a bar of 20 cells.
class ProgressBar {
public:
    ProgressBar(Shell& s, int64_t total) : s_(s), total_(total) {
        shown_ = total > kBigFile && s.ops.progress != 0 && s.kit.active() == s.ops.progress;
        if (shown_) draw(0);
    }
    ~ProgressBar() {
        if (!shown_) return;
        s_.m.hidePointer();
        s_.kit.print(1, 1, static_cast<uint8_t>(s_.cfg.boxTextColor), std::string(kBarCells, ' '));
        s_.m.showPointer();
    }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void update(int64_t done) {
        if (!shown_) return;
        int cells = total_ > 0 ? static_cast<int>(done * kBarCells / total_) : kBarCells;
        if (cells != cells_) draw(cells);
    }

private:
    void draw(int cells) {
        cells_ = cells;
        std::string bar(static_cast<size_t>(cells), '\xDB');
        bar.append(static_cast<size_t>(kBarCells - cells), '\xB0');
        s_.m.hidePointer();
        s_.kit.print(1, 1, static_cast<uint8_t>(s_.cfg.boxTextColor), bar);
        s_.m.showPointer();
        s_.m.present();
    }
    Shell& s_;
    int64_t total_;
    int cells_ = -1;
    bool shown_ = false;
};

// The last component of a DOS path.
std::string nameOf(const std::string& path) {
    size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The box after a failed read or write: skipped goes on with the next item.
CopyResult reportFault(Shell& s, CopyFault fault, const std::string& source, const std::string& destination) {
    if (fault == CopyFault::source) return skipOrAbort(s, "Error reading source file (bad sector?)", source);
    if (fault == CopyFault::diskFull) return skipOrAbort(s, "Ran out of disk space on", destination, "Continue");
    if (fault == CopyFault::changed) return skipOrAbort(s, "Source file changed while it was being copied!", source);
    return skipOrAbort(s, "Error writing destination! (bad sector?)", destination);
}

// A device, pipe or socket: nothing to copy, and it stays where it is.
CopyResult notRegular(Shell& s, const std::string& source) {
    tellPath(s, source, " is not a regular file!  Skipping...");
    return CopyResult::skipped;
}

// The copy of the file that openSource opens into the new file createCopy makes for it;
// sourceName and destinationName give their paths, made only for a box that shows them.
template <class SourceName, class DestinationName, class OpenSource, class CreateCopy>
CopyResult copyThrough(Shell& s, SourceName sourceName, DestinationName destinationName, OpenSource openSource,
                       CreateCopy createCopy, CopiedItem* copied) {
    CopyBuffer buf(s);
    if (!buf.data()) {
        messageBox(s, "Critical memory allocation error - Contact authors! - Cancelling");
        return CopyResult::stop;
    }
    Dos& dos = s.dos;
    int in = openSource();
    if (in < 0 && dos.lastError() == kErrNotRegular) {
        buf.release();
        return notRegular(s, sourceName());
    }
    if (in < 0) {
        buf.release();
        return skipOrAbort(s, "Error opening source file! (bad sector?)", sourceName());
    }

    int out;
    while ((out = createCopy(in)) < 0) {
        if (dos.lastError() == kErrSameFile) {
            dos.close(in);
            buf.release();
            tellPath(s, destinationName(), " cannot be copied onto itself!  Skipping...");
            return CopyResult::skipped;
        }
        if (choiceBox(s, "Error opening destination! (write-protected?)", destinationName(), "Retry", "Abort") == 1) {
            dos.close(in);
            return CopyResult::stop;
        }
    }

    int64_t total = dos.copyLength(out);
    {
        ProgressBar bar(s, total);
        bool big = total > kBigFile;
        int64_t done = 0;
        uint32_t checked = s.m.ticks();
        int64_t unchecked = 0;
        for (;;) {
            CopyFault fault = CopyFault::none;
            long n = dos.copyData(in, out, buf.data(), buf.size(), fault);
            if (n == 0) break;
            if (n < 0 && fault == CopyFault::waiting) {
                // A source that gives nothing yet: Esc is answered between the waits.
                if (!escAborts(s)) continue;
                dos.close(out);
                dos.close(in);
                return CopyResult::stop;
            }
            if (n < 0) {
                dos.close(out);
                dos.close(in);
                buf.release();
                return reportFault(s, fault, sourceName(), destinationName());
            }
            done += n;
            unchecked += n;
            if (!big || (unchecked < kBytesPerCheck && s.m.ticks() == checked)) continue;
            unchecked = 0;
            checked = s.m.ticks();
            bar.update(done);
            if (escAborts(s)) {
                dos.close(out);  // the unfinished copy goes
                dos.close(in);
                return CopyResult::stop;
            }
        }
        // Taken before the commit closes the copy; kept only once it has committed.
        if (copied) dos.copySource(in, out, copied->stamp, copied->host);
        if (!dos.commitCopy(out)) {
            dos.close(in);
            buf.release();
            if (dos.lastError() == kErrDiskFull)
                return reportFault(s, CopyFault::diskFull, sourceName(), destinationName());
            return reportFault(s, CopyFault::destination, sourceName(), destinationName());
        }
    }
    dos.close(in);
    return CopyResult::copied;
}

} // namespace

CopyResult copyFile(Shell& s, const std::string& source, const std::string& destination, CopiedItem* copied) {
    // Under the source's own DOS name the copy keeps the source's long host name.
    bool keepName = nameOf(destination) == nameOf(source);
    return copyThrough(
        s, [&] { return source; }, [&] { return destination; }, [&] { return s.dos.openSource(source); },
        [&](int in) { return s.dos.createCopy(destination, in, keepName); }, copied);
}

CopyResult copyFileIn(Shell& s, const TreeDir& from, const TreeEntry& entry, const TreeDir& to,
                      CopiedItem* copied) {
    // Not opened at all: opening some devices does something.
    if (entry.kind == TreeEntry::Kind::other) return notRegular(s, joinPath(from.dosPath(), entry.name));
    return copyThrough(
        s, [&] { return joinPath(from.dosPath(), entry.name); }, [&] { return joinPath(to.dosPath(), entry.name); },
        [&] { return s.dos.openEntry(from, entry); },
        [&](int in) { return s.dos.createCopyIn(to, entry.host, in); }, copied);
}

} // namespace vd
