#pragma once
// File permissions do not stop root. Tests that need a file that cannot be
// read or written run that part with the effective user id of "nobody"
// while the tests run as root; otherwise the permissions already count.

#include <string>

#include <sys/stat.h>
#include <unistd.h>

class OrdinaryUser {
public:
    // folder must let "nobody" in: it is opened up to 0755 for the test.
    explicit OrdinaryUser(const std::string& folder) {
        ::chmod(folder.c_str(), 0755);
        if (::geteuid() == 0) switched_ = ::seteuid(65534) == 0;
    }
    ~OrdinaryUser() {
        if (switched_ && ::seteuid(0) != 0) std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool switched_ = false;
};
