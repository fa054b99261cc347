/*
 * Checks with literal inputs and exact outputs how Format puts arguments into a pattern and how
 * LerInteiro reads signed decimal or dollar-prefixed hex text.
 */
#include "support/Format.h"

#include <gtest/gtest.h>

namespace zeda {
namespace {

TEST(Format, Directives)
{
    EXPECT_EQ(Format("Timeout (cmd %d, %d)", {12, -3}), "Timeout (cmd 12, -3)");
    // The precision is a minimum digit count filled with zeros: 0x1a at .4 gives 001A and 7 at .3
    // gives 007.
    EXPECT_EQ(Format("%x/%.4x/%.3d", {255, 0x1a, 7}), "FF/001A/007");
    EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
    EXPECT_EQ(Format("%s=%d", {"nome", 5}), "nome=5");
    EXPECT_EQ(Format("100%% %d", {1}), "100% 1");
    EXPECT_EQ(Format("%d %d", {1}), "1 %d");  // missing argument stays as written
    EXPECT_EQ(Format("%d", {"abc"}), "%d");   // wrong kind stays as written
    EXPECT_EQ(Format("%d", {1, 2}), "1");     // surplus ignored
    EXPECT_EQ(Format("fim %", {}), "fim %");
}

TEST(LerInteiro, DecimalAndDollarHex)
{
    const std::tuple<const char*, bool, std::int64_t> cases[] = {
        {"12", true, 12}, {"$1F", true, 31}, {" -$10 ", true, -16}, {"-7", true, -7},
        {"", false, 0},   {"$", false, 0},   {"12a", false, 0},     {"x", false, 0},
    };
    for (const auto& [text, ok, expected] : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(LerInteiro(text, value), ok) << text;
        // The value is compared for accepted texts only, so what a failed parse leaves in it is
        // not pinned.
        if (ok) {
            EXPECT_EQ(value, expected) << text;
        }
    }
}

}  // namespace
}  // namespace zeda
