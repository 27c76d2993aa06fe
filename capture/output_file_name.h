// The name of a recording's file: the local date and time at which it is
// opened, "YYYY-MM-DD HH-MM-SS", without extension and without folder.
#pragma once

#include <string>

struct LocalTime {
    int year;
    int month; // 1 to 12
    int day;
    int hour; // 0 to 23
    int minute;
    int second;
};

// The base name for the given time: the year right-aligned in four places
// (padded with spaces), every other field two digits with a leading zero.
std::string formatOutputFileName(const LocalTime& time);

// The base name for the local time now.
std::string makeOutputFileName();

// The name of the attempt-th try at a file for base: "base.avi" first
// (attempt 1), then "base (2).avi", "base (3).avi", ... for names already
// taken.
std::string outputFileCandidate(const std::string& base, int attempt);
