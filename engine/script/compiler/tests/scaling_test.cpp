// Compile time that grows with the source and no faster: a source of many dim lines,
// compiled and released as the script tools do, takes about as long per line at
// sixteen times the size.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <ctime>

using namespace vubctest;

namespace
{

std::string dimSource(int32_t n)
{
    std::string text = "label main\n";
    for (int32_t i = 0; i < n; i++)
        text += "dim v" + std::to_string(i) + ",int\n";
    return text + "end 0\n";
}

} // namespace

class VubcScaling : public CompilerTest
{
protected:
    // Processor seconds per dim line of the best of two compiles and releases.
    static double secondsPerLine(int32_t n)
    {
        const std::string source = dimSource(n);
        double best = 1e30;
        for (int32_t round = 0; round < 2; round++) {
            std::clock_t start = std::clock();
            zo_tvub *c = compile(source);
            EXPECT_NE(c, nullptr) << consoletext();
            if (!c)
                return 0;
            EXPECT_EQ(c->nbvariable, n);
            zo_vub_free(c);
            double seconds = (double)(std::clock() - start) / CLOCKS_PER_SEC;
            best = seconds < best ? seconds : best;
        }
        return best / n;
    }
};

TEST_F(VubcScaling, DimLinesCostTheSamePerLineAtSixteenTimesTheCount)
{
    double small = secondsPerLine(1000);
    double large = secondsPerLine(16000);
    ASSERT_GT(small, 0.0);
    // a step that walks the table for each variable makes this ratio grow with the count
    // (above 8 here); a linear compile stays near 1
    EXPECT_LT(large / small, 3.5) << "per line: " << small << " s at 1000, " << large
                                  << " s at 16000";
}
