// Test helper: a PNG frame image compared pixel for pixel with a committed golden
// picture. ZO_UPDATE_GOLDEN=1 rewrites the golden from the shown picture first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/zo_testplatform.h"

namespace zotest
{

inline void expectGoldenPng(const std::string &shown, const std::string &golden)
{
    const char *update = std::getenv("ZO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        std::filesystem::copy_file(shown, golden,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    uint32_t w1, h1, w2, h2;
    bytes a, b;
    std::string error;
    ASSERT_TRUE(readPng(shown, &w1, &h1, &a, &error)) << error;
    ASSERT_TRUE(readPng(golden, &w2, &h2, &b, &error))
        << error << " (ZO_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(h1, h2);
    EXPECT_TRUE(a == b) << shown << " differs from its golden picture " << golden;
}

} // namespace zotest
