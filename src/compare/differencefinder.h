#pragma once
// Random access to the differences of two files, for a viewer: the next or
// the previous differing offset from any offset, searched within a bound so
// that a caller can spread a long search over slices of time, and the bytes
// of either file at any offset. Memory stays at two blocks whatever the
// files' sizes; offsets are 64-bit. Neither file is ever written.
//
// What counts as a difference: an offset below both sizes (the common
// length) where the bytes differ; and, when the sizes differ, the tail past
// the shorter file's end counts as ONE difference, at its first offset (the
// shorter file's size): a search lands there once instead of on each byte of
// the tail, as a line-per-byte comparison ends with "the shorter file ended".
// Holes of sparse files are passed over where both files have one.
//
// The sizes are those the files had when opened. changedOnDisk() tells
// whether either file has since been written to, resized, removed or
// replaced; reads and searches keep going on the open files meanwhile (a
// file cut shorter ends its bytes where it now ends).
//
// Failures throw IoError (ioerror.h) with the file and errno: open() with
// cause OpenFailed, reads with cause Io. open() never waits for a peer: a
// FIFO, socket or character device (nothing to page through) fails at once
// with ESPIPE, a folder with EISDIR.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "inputfile.h"
#include "runfailure.h"

namespace kvirlon {

class DifferenceFinder {
public:
    enum class Outcome {
        Found,  // a difference at `offset`
        Bound,  // none within the bound; `offset` is where to go on from
        End,    // none up to the end (next) or before the start (previous); offset 0
    };
    struct Result {
        Outcome outcome = Outcome::End;
        std::uint64_t offset = 0;
        friend bool operator==(const Result&, const Result&) = default;
    };

    static constexpr std::size_t kDefaultBlock = 1 << 20;

    // blockSize: the bytes read from each file at a time (at least 1).
    explicit DifferenceFinder(std::size_t blockSize = kDefaultBlock);
    DifferenceFinder(const DifferenceFinder&) = delete;
    DifferenceFinder& operator=(const DifferenceFinder&) = delete;

    // Opens both files read-only (closing any open before). Throws IoError
    // (cause OpenFailed, errno; EISDIR for a folder) naming the file that
    // failed, or (cause Io) when a size cannot be taken.
    void open(const std::string& path1, const std::string& path2);
    bool isOpen() const { return open_; }
    const std::string& path(RunFile file) const { return side(file).path; }
    std::uint64_t size(RunFile file) const { return side(file).size; }
    std::uint64_t commonLength() const;
    std::uint64_t longerLength() const;

    // The first difference at an offset in [from, from + bound), bound > 0.
    // Bound: none there, go on from `offset` (from + bound).
    Result next(std::uint64_t from, std::uint64_t bound);
    // The last difference at an offset in [before - bound, before), bound > 0,
    // where `before` past the common length counts from that length when the
    // sizes are equal (there is nothing to search beyond it). Bound: none
    // there, go on with `offset` (before - bound) as the new `before`. End:
    // none before `before`.
    Result previous(std::uint64_t before, std::uint64_t bound);

    // Reads up to count bytes of `file` (Input1 or Input2) at offset into
    // buffer; fewer only where the file ends. Throws IoError.
    std::size_t read(RunFile file, std::uint64_t offset, char* buffer, std::size_t count);

    // The first offset in [from, to) where both files hold data, as far as
    // their holes are known; to when both are holes all the way.
    std::uint64_t dataFrom(std::uint64_t from, std::uint64_t to) const;

    // True when either file now differs, by its path, from what was opened:
    // another size or modification time, or another file (replaced), or none.
    bool changedOnDisk() const;

private:
    struct Side {
        explicit Side(RunFile which) : file(which) {}
        InputFile file;
        std::string path;
        std::uint64_t size = 0;
        std::int64_t modified = 0;  // FileStatus::modifiedNs() when opened
    };
    const Side& side(RunFile file) const { return file == RunFile::Input2 ? two_ : one_; }
    Side& side(RunFile file) { return file == RunFile::Input2 ? two_ : one_; }
    void openSide(Side& s, const std::string& path);
    static bool changed(const Side& s);
    // Reads [at, at + count) of both files into the buffers; returns the
    // bytes both have there (fewer when a file has been cut shorter).
    std::size_t readBoth(std::uint64_t at, std::size_t count);
    Result atCommonEnd(std::uint64_t common) const;

    const std::size_t blockSize_;
    std::unique_ptr<unsigned char[]> buf1_, buf2_;
    Side one_{RunFile::Input1};
    Side two_{RunFile::Input2};
    bool open_ = false;
};

}  // namespace kvirlon
