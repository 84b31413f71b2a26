// Compile time that grows with the source and no faster: a source of many dim lines,
// compiled and released as the script tools do, and a program of many small functions
// whose generated labels the final pass merges, each take about as long per line at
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
    // Processor seconds per line of the best of two compiles and releases of the source;
    // the class must hold the variables given (unless -1).
    static double secondsPerLine(const std::string &source, int32_t variables = -1)
    {
        int32_t lines = 0;
        for (char ch : source)
            lines += ch == '\n';
        double best = 1e30;
        for (int32_t round = 0; round < 2; round++) {
            std::clock_t start = std::clock();
            zo_tvub *c = compile(source);
            EXPECT_NE(c, nullptr) << consoletext();
            if (!c)
                return 0;
            if (variables >= 0) {
                EXPECT_EQ(c->nbvariable, variables);
            }
            zo_vub_free(c);
            double seconds = (double)(std::clock() - start) / CLOCKS_PER_SEC;
            best = seconds < best ? seconds : best;
        }
        return best / lines;
    }
};

TEST_F(VubcScaling, DimLinesCostTheSamePerLineAtSixteenTimesTheCount)
{
    double small = secondsPerLine(dimSource(1000), 1000);
    double large = secondsPerLine(dimSource(16000), 16000);
    ASSERT_GT(small, 0.0);
    // a step that walks the table for each variable makes this ratio grow with the count
    // (above 8 here); a linear compile stays near 1
    EXPECT_LT(large / small, 3.5) << "per line: " << small << " s at 1000, " << large
                                  << " s at 16000";
}

// The final pass (labels merged, the operands that named them renamed) of a program of
// nbfunction small functions: processor seconds per function, best of three.
static double finalPassPerFunction(int32_t nbfunction)
{
    const std::string source = functionsSource(nbfunction);
    double best = 1e30;
    for (int32_t round = 0; round < 3; round++) {
        EXPECT_EQ(zo_vub_precompile(
                      zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size())),
                  1)
            << consoletext();
        std::clock_t start = std::clock();
        zo_tvub *c = zo_vub_finishprecompilation();
        double seconds = (double)(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_NE(c, nullptr) << consoletext();
        if (!c)
            return 0;
        zo_vub_free(c);
        best = seconds < best ? seconds : best;
    }
    return best / nbfunction;
}

TEST_F(VubcScaling, SmallFunctionsCostTheSamePerLineAtSixteenTimesTheCount)
{
    double small = secondsPerLine(functionsSource(40));
    double large = secondsPerLine(functionsSource(640));
    ASSERT_GT(small, 0.0);
    EXPECT_LT(large / small, 3.5) << "per line: " << small << " s at 40 functions, " << large
                                  << " s at 640";
    // renaming the merged labels' operands one text at a time through the whole table
    // makes the final pass's ratio grow with the count (about 6 to 9 here); a linear pass
    // stays near 1
    double passsmall = finalPassPerFunction(40);
    double passlarge = finalPassPerFunction(640);
    ASSERT_GT(passsmall, 0.0);
    EXPECT_LT(passlarge / passsmall, 3.5) << "final pass per function: " << passsmall
                                          << " s at 40 functions, " << passlarge << " s at 640";
}

namespace
{

// nbblock repeated blocks of declarations, arithmetic, conditions, loops and a call,
// after one function: about 2.5 records and 6 operands a line.
std::string blocksSource(int32_t nbblock)
{
    std::string s = "declarefunction int,addmul,int,a,int,b\n"
                    "dim g,int\ndim h,int\ndim i,int\n"
                    "goto const::start\n"
                    "function addmul,a,b\ndim t,int\nt = a + b * 2\nreturn t\nendfunction\n"
                    "label start\n";
    for (int32_t k = 0; k < nbblock; k++) {
        std::string v = "v" + std::to_string(k);
        s += "dim " + v + ",int\n" + v + " = g + h * 3\n" + "if(g,<,h)\ng = g + 1\nelse\n" +
             "h = addmul(g, " + v + ")\nendif\n" + "for(i,0,<,4,1)\nh += i\nnext\n" + "g = (g + " +
             v + ") * 2 - h\n";
    }
    return s + "end g\n";
}

} // namespace

// The records, their operand descriptors and the operand texts grow with the source.
// Grown by doubling alone, every block they leave behind is a hole too small for the
// next one, and a long source's compile reaches about three times the memory it holds
// at its end; sized from the part of the source read, they leave only small holes.
TEST_F(VubcScaling, ALongSourceReachesLittleMoreMemoryThanItHolds)
{
    for (int32_t nbblock : {400, 4000}) {
        zo_ttexteditor *source = document(blocksSource(nbblock));
        int32_t used = zo_lowmem_getused(), reached = zo_lowmem_getmaxused();
        ASSERT_EQ(zo_vub_precompile(source), 1) << consoletext();
        int32_t held = zo_lowmem_getused() - used;
        int32_t rise = zo_lowmem_getmaxused() - reached;
        zo_tvub *c = zo_vub_finishprecompilation();
        ASSERT_NE(c, nullptr) << consoletext();
        EXPECT_GT(c->nbinstruction, 10 * nbblock);
        EXPECT_LT(rise, held + held / 4) << nbblock << " blocks: " << held << " bytes held, the"
                                         << " memory in use rose by " << rise;
        zo_vub_free(c);
    }
}
