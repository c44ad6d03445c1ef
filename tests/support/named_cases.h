// The rows of a table of cases, each with a `name`, as GoogleTest shows them: the test's
// name and the row printed in a failure are the row's name (GoogleTest would print the
// row's bytes). A test file brings the printing into the namespace of its rows with
// `using test_support::operator<<;`, where GoogleTest looks for it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace test_support {

// The name generator of INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

template <class Case, class = decltype(std::declval<std::ostream&>() << std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& row) {
    return out << row.name;
}

}  // namespace test_support
