#pragma once
// Rows of parameterised tests are structs with a `name` member (a readable
// identifier). RowName gives that name to INSTANTIATE_TEST_SUITE_P, so test
// listings and filters show it; PrintTo (brought in with
// `using test::PrintTo;` in the rows' namespace) prints it in failure
// messages instead of the row's raw bytes.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace kvirlon::test {

template <typename Row>
concept NamedRow = requires(const Row& row) {
    std::string(row.name);
};

struct RowName {
    template <NamedRow Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

}  // namespace kvirlon::test
