/*
 * Opens two files for a viewer and finds their differing offsets block by block. open() fills both
 * Sides through openSide(), keeping each file's path, size and modification time as they were when
 * opened. next() and previous() scan a bounded range through the two buffers and skip spans where
 * both files are holes (dataFrom()). When the sizes differ, atCommonEnd() turns the tail past the
 * common length into a single difference. changedOnDisk() compares each path's current status with
 * the values kept at open.
 */
#include "differencefinder.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "bytescan.h"
#include "filestatus.h"
#include "ioerror.h"

namespace kvirlon {

// The floor of 1 keeps the search loops moving forward; a block of 0 would make each step read 0
// bytes and never advance.
DifferenceFinder::DifferenceFinder(std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 1)),
      buf1_(new unsigned char[blockSize_]),
      buf2_(new unsigned char[blockSize_]) {}

void DifferenceFinder::open(const std::string& path1, const std::string& path2) {
    // This is cleared first, so that if either side throws, isOpen() and changedOnDisk() report a
    // closed finder.
    open_ = false;
    openSide(one_, path1);
    openSide(two_, path2);
    open_ = true;
}

void DifferenceFinder::openSide(Side& s, const std::string& path) {
    s.path = path;
    const auto failed = [&](int err) {
        return IoError(RunFailure{s.file.which(), FailureCause::OpenFailed, err, 0, path});
    };
    // Opened without waiting, so that a FIFO cannot hold the caller; the
    // kind is known before anything is read.
    FileDescriptor fd = FileDescriptor::openNoWait(path);
    if (!fd.valid()) throw failed(errno);
    const auto type = FileStatus::ofDescriptor(fd.get());
    if (!type) throw failed(errno);
    if (type->kind() == FileKind::Folder) throw failed(EISDIR);
    // Any kind that cannot seek, such as a FIFO, socket or character device, fails here with
    // ESPIPE before anything is read.
    if (!type->seekable()) throw failed(ESPIPE);
    if (!fd.setBlocking()) throw failed(errno);
    if (!s.file.own(std::move(fd), path)) throw failed(errno);
    s.size = s.file.size();
    const auto status = FileStatus::ofPath(path);
    // When the path cannot be checked, 0 is stored; changed() later compares against this value.
    s.modified = status ? status->modifiedNs() : 0;
}

std::uint64_t DifferenceFinder::commonLength() const {
    return std::min(one_.size, two_.size);
}

std::uint64_t DifferenceFinder::longerLength() const {
    return std::max(one_.size, two_.size);
}

DifferenceFinder::Result DifferenceFinder::atCommonEnd(std::uint64_t common) const {
    // Unequal sizes, for example 10 and 14, give one difference at 10, the start of the tail.
    if (one_.size != two_.size) return {Outcome::Found, common};
    return {Outcome::End, 0};
}

std::uint64_t DifferenceFinder::dataFrom(std::uint64_t from, std::uint64_t to) const {
    return std::min({one_.file.dataFrom(from), two_.file.dataFrom(from), to});
}

std::size_t DifferenceFinder::readBoth(std::uint64_t at, std::size_t count) {
    const std::size_t got1 = one_.file.readAt(at, reinterpret_cast<char*>(buf1_.get()), count);
    const std::size_t got2 = two_.file.readAt(at, reinterpret_cast<char*>(buf2_.get()), count);
    return std::min(got1, got2);
}

DifferenceFinder::Result DifferenceFinder::next(std::uint64_t from, std::uint64_t bound) {
    const std::uint64_t common = commonLength();
    if (from >= common) {
        // A search starting exactly at the common length lands on the tail. A search from inside
        // the tail, such as 11 after landing on 10, ends, so the tail counts once.
        if (from == common) return atCommonEnd(common);
        return {Outcome::End, 0};
    }
    // Comparing the remainder with bound avoids overflowing from + bound. For example, from 100
    // with bound 50 and common 1000 gives stop 150; with common 120, stop is 120.
    const std::uint64_t stop = common - from > bound ? from + bound : common;
    std::uint64_t at = from;
    while (at < stop) {
        at = dataFrom(at, stop);
        if (at == stop) break;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, stop - at));
        const std::size_t got = readBoth(at, want);
        const std::size_t k = ByteScan::firstDifference(buf1_.get(), buf2_.get(), 0, got);
        if (k < got) return {Outcome::Found, at + k};
        // A file cut shorter since it was opened: its tail starts where it
        // ends now and counts once, so a search from past that end finds none.
        if (got < want) {
            if (got == 0 && at > std::min(one_.file.size(), two_.file.size()))
                return {Outcome::End, 0};
            return {Outcome::Found, at + got};
        }
        at += want;
    }
    // Stopping on the bound rather than the common length tells the caller where to resume.
    if (stop < common) return {Outcome::Bound, stop};
    return atCommonEnd(common);
}

DifferenceFinder::Result DifferenceFinder::previous(std::uint64_t before, std::uint64_t bound) {
    const std::uint64_t common = commonLength();
    if (before > common) {
        // The tail's one difference lies right before any offset inside it.
        if (one_.size != two_.size) return {Outcome::Found, common};
        before = common;
    }
    // Taking min(bound, before) keeps low from underflowing: before 30 with bound 100 gives low 0.
    const std::uint64_t low = before - std::min(bound, before);
    std::uint64_t end = before;
    while (end > low) {
        const std::uint64_t start = end - std::min<std::uint64_t>(blockSize_, end - low);
        const std::uint64_t data = dataFrom(start, end);
        // Only [data, end) is read, because both files are holes before data.
        if (data < end) {
            const auto want = static_cast<std::size_t>(end - data);
            const std::size_t got = readBoth(data, want);
            const std::size_t k = ByteScan::lastDifference(buf1_.get(), buf2_.get(), 0, got);
            if (k < got) return {Outcome::Found, data + k};
            // A file cut shorter since it was opened: its tail is the nearest difference.
            if (got < want) return {Outcome::Found, std::min(one_.file.size(), two_.file.size())};
        }
        end = start;
    }
    // Bound is returned while offsets below low remain to be searched; End once the search has
    // reached offset 0.
    if (low > 0) return {Outcome::Bound, low};
    return {Outcome::End, 0};
}

std::size_t DifferenceFinder::read(RunFile file, std::uint64_t offset, char* buffer,
                                   std::size_t count) {
    return side(file).file.readAt(offset, buffer, count);
}

bool DifferenceFinder::changed(const Side& s) {
    const auto now = FileStatus::ofPath(s.path);
    // A path that can no longer be checked (removed) counts as changed, as does another file
    // identity (replaced), size or modification time.
    return !now || !now->id().sameAs(s.file.id()) || now->size() != s.size ||
           now->modifiedNs() != s.modified;
}

bool DifferenceFinder::changedOnDisk() const {
    return open_ && (changed(one_) || changed(two_));
}

}  // namespace kvirlon
