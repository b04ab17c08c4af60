#pragma once
// Names the cases of a parameterised test: by the case's `name` member where it has one, else by
// what PrintTo prints for it. A minus becomes "m" and anything else a test name cannot hold "_",
// so "press at -3,129" is "press_at_m3_129": short, readable, and the same in every build.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        std::string text;
        if constexpr (requires { std::string(info.param.name); })
            text = info.param.name;
        else
            text = ::testing::PrintToString(info.param);
        std::string name;
        for (const char ch : text) {
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
            else if (ch == '-')
                name += 'm';
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    }
};
