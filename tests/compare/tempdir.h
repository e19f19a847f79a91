/*
 * Gives one test a fresh folder under the system temp directory, named uniquely by mkdtemp, and
 * removes it with all its contents when the object goes. path joins a name onto it, write stores
 * bytes there and returns the path, and read returns a file's bytes.
 */
#pragma once
// A fresh folder for one test's files, removed with everything in it at the end.

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace kvirlon::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvirlon-XXXXXX").string();
        // mkdtemp rewrites the X's in place, so the pattern must be a writable buffer.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (path_ / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

}  // namespace kvirlon::test
