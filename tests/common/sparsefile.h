#pragma once
// Sparse fixtures: files whose zero stretches are holes, so that tests of
// files of gigabytes take no room and searches pass over the holes.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "filedescriptor.h"

namespace kvirlon::test {

// A sparse file of `size` bytes with the given bytes poked in.
inline void sparseFile(const std::string& path, std::uint64_t size,
                       const std::vector<std::pair<std::uint64_t, char>>& pokes) {
    FileDescriptor fd = FileDescriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(size)), 0);
    for (const auto& [at, byte] : pokes)
        ASSERT_TRUE(fd.pwriteAll(&byte, 1, static_cast<off_t>(at)));
}

// The file `bytes`, written with only its pages of `page` bytes that hold a
// non-zero byte: the others are left as holes.
inline void sparseCopy(const std::string& path, const std::string& bytes, std::size_t page) {
    FileDescriptor fd = FileDescriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(bytes.size())), 0);
    for (std::size_t at = 0; at < bytes.size(); at += page) {
        const std::string piece = bytes.substr(at, page);
        if (piece.find_first_not_of('\0') != std::string::npos) {
            ASSERT_TRUE(fd.pwriteAll(piece.data(), piece.size(), static_cast<off_t>(at)));
        }
    }
}

}  // namespace kvirlon::test
