// The name of a parameterised test's row, from the row's own `name` field,
// so that a failure says which row broke.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

struct row_name {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& i) const
    {
        return i.param.name;
    }
};

}  // namespace test_support
