/*
 * Builds a recording's name in two steps, the clock's text first and then a numbered candidate,
 * without looking at the disk.
 */
#include "capture/output_file_name.h"

#include <cstdio>
#include <ctime>

std::string formatOutputFileName(const LocalTime& t)
{
    char name[64];
    std::snprintf(name, sizeof name, "%4d-%.2d-%.2d %.2d-%.2d-%.2d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return name;
}

std::string makeOutputFileName()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    return formatOutputFileName(LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec});
}

std::string outputFileCandidate(const std::string& base, int attempt)
{
    // Attempts below 1 also give the plain name.
    if (attempt <= 1)
        return base + ".avi";
    return base + " (" + std::to_string(attempt) + ").avi";
}
