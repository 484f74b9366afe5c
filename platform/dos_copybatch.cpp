// The DOS stand-in: the plain files of a tree copy copied by several threads at once.
// A hidden tree copy is private to this process until it is placed, so each file is
// made under its own name at once; the work of making, filling and closing files runs
// in the kernel, where threads on different files get on side by side. A worker touches
// no state of the DOS layer: it has two open directories, a host name and its own
// buffer. A file that needs more than a plain copy it leaves untouched, a copy that
// fails it removes again; the caller then copies that file through the engine alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/dos_tree.h"
#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

// As the copy engine's buffer; a file of at most this much is copied by one read and one
// write, a larger one through the kernel's copy.
constexpr size_t kBatchBuffer = 65400;
// A larger file is copied alone, with its bar and its Esc checks between chunks (as the
// engine's big files are).
constexpr off_t kMostAtOnce = off_t(32) << 20;
constexpr off_t kBlockUnit = 512;  // st_blocks counts in these
constexpr mode_t kPermissionBits = 0777;
// Three threads take about half the time of one; a fourth adds more CPU than it saves.
constexpr unsigned kMostWorkers = 3;
constexpr auto kInterruptEvery = std::chrono::milliseconds(50);

enum class Outcome { copied, leftOut, failed };  // failed: left out, and no further file begun

// The bytes of `in` (of `size` at its open) into `out`; false on any failure or a source
// that gave fewer.
bool copyBytes(int in, int out, off_t size, char* buf) {
    off_t at = 0;
    if (size > static_cast<off_t>(kBatchBuffer)) {
        while (at < size) {
            loff_t from = at, to = at;
            ssize_t r = copy_file_range(in, &from, out, &to, static_cast<size_t>(size - at), 0);
            if (r > 0) {
                at += r;
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
            return false;
        }
    }
    while (at < size) {
        size_t want = static_cast<size_t>(std::min<off_t>(size - at, static_cast<off_t>(kBatchBuffer)));
        ssize_t r = pread(in, buf, want, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        for (ssize_t put = 0; put < r;) {
            ssize_t w = pwrite(out, buf + put, static_cast<size_t>(r - put), at + put);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            put += w;
        }
        at += r;
    }
    return true;
}

// True when `in` gives nothing past `size`: a file of the kernel's (or of a network file
// system) may hold more than its size tells, which only a read to its end copies whole.
bool endsAt(int in, off_t size, char* buf) {
    for (;;) {
        ssize_t r = pread(in, buf, 1, size);
        if (r < 0 && errno == EINTR) continue;
        return r == 0;
    }
}

// One file of `from` into `to` under its host name.
Outcome copyOne(int from, int to, const char* name, mode_t umask, char* buf, EntryStamp& stamp) {
    // Not through a link, and a FIFO or device put in its place is not waited for.
    int in = ::openat(from, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return Outcome::leftOut;
    struct stat src {};
    bool plain = ::fstat(in, &src) == 0 && S_ISREG(src.st_mode) && src.st_size <= kMostAtOnce &&
                 !(src.st_size > 0 && src.st_blocks * kBlockUnit < src.st_size);
    int out = plain ? ::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, src.st_mode & kPermissionBits) : -1;
    if (out < 0) {
        ::close(in);
        return Outcome::leftOut;
    }
    struct stat now {};
    const bool copied = copyBytes(in, out, src.st_size, buf);
    // More than its size said: its copy goes, and the engine copies it alone.
    const bool more = copied && !endsAt(in, src.st_size, buf);
    bool ok = copied && !more && ::fstat(in, &now) == 0 && stampOf(now) == stampOf(src);
    if (ok) {
        // The source's bits under the umask, never without the owner's read and write.
        mode_t mode = src.st_mode & kPermissionBits & ~umask;
        if ((mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) (void)::fchmod(out, mode | S_IRUSR | S_IWUSR);
        timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
        (void)::futimens(out, times);
    }
    if (!ok) removeIfOpenFile(to, name, out);
    // A copy whose data did not all reach the disk goes as well.
    if (::close(out) != 0 && errno != EINTR && ok) {
        ok = false;
        removeIfCopy(to, name, src.st_size, src.st_mtim);
    }
    ::close(in);
    if (!ok) return more ? Outcome::leftOut : Outcome::failed;
    stamp = stampOf(src);
    return Outcome::copied;
}

} // namespace

int Dos::copiesAtOnce(const TreeDir& to) {
    if (faults_ || !to.staged_ || to.fd_ < 0) return 0;
    if (impl_->sizeLimited < 0) {
        rlimit limit {};
        impl_->sizeLimited = getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
    }
    // Under a file-size limit a write raises a signal that only a copy alone is kept from.
    return impl_->sizeLimited == 0;
}

namespace dosinternal {

size_t workAtOnce(size_t count, unsigned mostThreads, const std::function<bool(size_t item, char* buffer)>& work,
                  size_t bufferSize, const std::function<bool()>& interrupt) {
    std::atomic<size_t> next{0};
    std::atomic<bool> halt{false};
    std::mutex m;
    std::condition_variable cv;
    size_t running = 0;
    auto doNext = [&](char* buf) {
        if (halt.load()) return false;
        size_t k = next++;
        if (k >= count) return false;
        if (!work(k, buf)) halt = true;
        return true;
    };
    auto worker = [&] {
        std::unique_ptr<char[]> buf(bufferSize ? new (std::nothrow) char[bufferSize] : nullptr);
        while ((buf || !bufferSize) && doNext(buf.get())) {}
        std::lock_guard<std::mutex> lock(m);
        --running;
        cv.notify_all();
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>({mostThreads, cores, count});
    std::vector<std::thread> threads;
    // Room for every thread first: growing the vector while threads run could throw
    // with them still running.
    threads.reserve(workers);
    for (size_t k = 0; k < workers; ++k) {
        try {
            {
                std::lock_guard<std::mutex> lock(m);
                ++running;
            }
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(m);
            --running;
            break;
        }
    }
    if (threads.empty()) {
        // No thread to be had: one item after another here, asked between them.
        std::unique_ptr<char[]> buf(bufferSize ? new (std::nothrow) char[bufferSize] : nullptr);
        auto asked = std::chrono::steady_clock::now();
        while ((buf || !bufferSize) && doNext(buf.get())) {
            if (std::chrono::steady_clock::now() - asked < kInterruptEvery) continue;
            if (interrupt()) halt = true;
            asked = std::chrono::steady_clock::now();
        }
    } else {
        std::unique_lock<std::mutex> lock(m);
        while (running > 0) {
            if (cv.wait_for(lock, kInterruptEvery, [&] { return running == 0; })) break;
            lock.unlock();
            if (interrupt()) halt = true;
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    return std::min(next.load(), count);
}

} // namespace dosinternal

size_t Dos::copyFilesIn(const TreeDir& from, const std::vector<const TreeEntry*>& files, const TreeDir& to,
                        std::vector<BatchCopy>& out, const std::function<bool()>& interrupt) {
    out.assign(files.size(), BatchCopy{});
    if (files.empty() || !copiesAtOnce(to)) return 0;
    const int fromFd = from.stream_ ? dirfd(from.stream_) : from.fd_;
    const int toFd = to.fd_;
    const mode_t umask = impl_->processUmask();
    size_t dealt = workAtOnce(
        files.size(), kMostWorkers,
        [&](size_t k, char* buf) {
            Outcome o = copyOne(fromFd, toFd, files[k]->host.c_str(), umask, buf, out[k].source);
            out[k].copied = o == Outcome::copied;
            return o != Outcome::failed;
        },
        kBatchBuffer, interrupt);
    if (std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(dealt), [](const BatchCopy& b) { return b.copied; }))
        impl_->tableOf(to)->touched();
    return dealt;
}

} // namespace vd
