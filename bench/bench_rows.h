// The rows of the benchmark table. Every benchmark program prints its rows as
// tab-separated lines starting with "ROW", which scripts/bench.sh gathers into
// one table:
//   ROW <row> <measure> <subject figure> <reference> <reference figure> <ratio> <target>
// The ratio compares this project with the reference measured in the same run
// (throughput over the reference's, or time over the reference's where the
// target is an upper bound); the target is ">=x", "<=x" or "-" for none.
#pragma once

#include <string>
#include <vector>

namespace corvane::bench {

// The median of the values (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values);

// "27.9 MB/s" for bytes moved in the given time (10^6 bytes per MB).
std::string throughputFigure(double bytes, double seconds);
// "412 µs", "3.10 ms" or "2.41 s".
std::string timeFigure(double seconds);
// "123 MiB".
std::string sizeFigure(double bytes);

// Prints one row as described above, the ratio with two decimals.
void printRow(const std::string& row, const std::string& measure, const std::string& subject,
              const std::string& referenceName, const std::string& reference, double ratio,
              const std::string& target);

// A row that has no reference of its own (the ratio and target columns read "-").
void printFigureRow(const std::string& row, const std::string& measure, const std::string& subject,
                    const std::string& note);

// Removes flag from the argument list; true when it was there.
bool takeFlag(int& argc, char** argv, const char* flag);

}  // namespace corvane::bench
