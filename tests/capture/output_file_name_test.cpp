/*
 * Checks how the names of recording files are built in two steps: a local time gives a base name
 * without extension, then the base and an attempt number give the candidate file name.
 */
#include "capture/output_file_name.h"

#include <gtest/gtest.h>

#include <regex>

TEST(OutputFileName, FormatsLocalTimeWithPaddedFields)
{
    struct Case {
        LocalTime time;
        const char* name;
    } cases[] = {
        {{2024, 3, 5, 14, 7, 9}, "2024-03-05 14-07-09"},
        {{2024, 3, 3, 9, 5, 7}, "2024-03-03 09-05-07"},
        {{2023, 12, 31, 0, 0, 0}, "2023-12-31 00-00-00"}, // midnight is 00
        {{999, 1, 1, 23, 59, 59}, " 999-01-01 23-59-59"}, // year padded with a space
        {{12345, 10, 20, 10, 20, 30}, "12345-10-20 10-20-30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatOutputFileName(c.time), c.name);
}

TEST(OutputFileName, NowHasTheFileNameShape)
{
    std::string name = makeOutputFileName();
    // Only the shape can be checked, as the clock decides the digits; the seconds admit a leading
    // 6 for a leap second.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d [0-2]\d-[0-5]\d-[0-6]\d)")))
        << name;
}

TEST(OutputFileName, NamesTakenGetTheNextNumber)
{
    const std::string base = "2024-03-05 14-07-09";
    // Number 1 leaves the base unmarked; the bracketed number starts at 2.
    EXPECT_EQ(outputFileCandidate(base, 1), "2024-03-05 14-07-09.avi");
    EXPECT_EQ(outputFileCandidate(base, 2), "2024-03-05 14-07-09 (2).avi");
    EXPECT_EQ(outputFileCandidate(base, 10), "2024-03-05 14-07-09 (10).avi");
}
