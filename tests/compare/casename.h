#pragma once
// Rows of parameterised tests print as their name (in test listings and
// failure messages) instead of as raw bytes.

#include <ostream>

namespace kvirlon::test {

template <typename Case>
requires requires(const Case& c) {
    *static_cast<std::ostream*>(nullptr) << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace kvirlon::test
