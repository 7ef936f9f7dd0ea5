// Runs the Google Benchmark benchmarks of a program and keeps the median time
// per iteration of each, for the rows that compare two of them.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace corvane::bench {

// Progress goes to the error stream as Google Benchmark prints it; the
// iteration times of every repetition are kept by benchmark name.
class MedianCollector : public benchmark::ConsoleReporter {
  public:
    // With cpuTime the figures count the benchmark thread's processor time
    // instead of the elapsed time.
    explicit MedianCollector(bool cpuTime = false);
    void ReportRuns(const std::vector<Run>& runs) override;

    // Median seconds per iteration over the repetitions; 0 when the benchmark did not run.
    double secondsPerIteration(const std::string& name) const;
    // True when every benchmark that ran succeeded.
    bool allSucceeded() const { return failures_ == 0; }

  private:
    bool cpuTime_;
    std::map<std::string, std::vector<double>> seconds_;
    int failures_ = 0;
};

// How the benchmarks run. The full run repeats every benchmark and interleaves
// the repetitions of all of them at random, so that a subject and its reference
// meet the same load on a shared machine; the smoke run makes one short pass.
struct RunSettings {
    bool smoke = false;
    int repetitions = 5;
    // Least time each repetition measures, in seconds.
    double minTime = 0.3;
};

// Initialises Google Benchmark with the settings (flags given on the command
// line still win), runs every registered benchmark and collects the medians.
// Returns false when a benchmark failed.
bool runBenchmarks(int argc, char** argv, const RunSettings& settings, MedianCollector& collector);

}  // namespace corvane::bench
