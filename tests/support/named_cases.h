#pragma once

// Table cases that carry a `name`. Passed as INSTANTIATE_TEST_SUITE_P's last
// argument, CaseName names each test after its case; PRINTS_CASE_NAME(Type),
// written beside the case's struct, has gtest print a case as its name
// rather than as the struct's raw bytes, which hold pointers and so change
// from run to run.

#include <ostream>
#include <string>

inline const auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// gtest finds PrintTo by argument-dependent lookup, so it must be declared
// in the case's own namespace, once for each type: hence a macro.
#define PRINTS_CASE_NAME(Type)                                                                                         \
    [[maybe_unused]] inline void PrintTo(const Type& c, std::ostream* out)                                             \
    {                                                                                                                  \
        *out << c.name;                                                                                                \
    }
