/*
 * Drives Google Benchmark with a reporter that prints the usual progress and also records times.
 * runBenchmarks builds the argument list, initialises the library and runs every registered
 * benchmark into a MedianCollector. Its ReportRuns receives each finished run and files the run's
 * per-iteration seconds under the benchmark's name. Callers read the medians back by name once the
 * run is over.
 */
#include "bench/benchmark_runner.h"

#include <iostream>

#include "bench/bench_rows.h"

namespace corvane::bench {

MedianCollector::MedianCollector(bool cpuTime) : benchmark::ConsoleReporter(OO_None), cpuTime_(cpuTime) {
    // Both streams go to stderr so that stdout carries only the ROW lines.
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The aggregates the library computes over the repetitions are skipped, so only the
        // individual repetitions feed the median.
        if (run.run_type != Run::RT_Iteration)
            continue;
        if (run.error_occurred) {
            ++failures_;
            continue;
        }
        if (run.iterations > 0) {
            const double seconds = cpuTime_ ? run.cpu_accumulated_time : run.real_accumulated_time;
            // Every repetition of a benchmark shares its name, so the repetitions gather in one
            // vector; 0.9 s over 300 iterations adds 3 ms.
            seconds_[run.run_name.function_name].push_back(seconds / static_cast<double>(run.iterations));
        }
    }
}

double MedianCollector::secondsPerIteration(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : median(found->second);
}

bool runBenchmarks(int argc, char** argv, const RunSettings& settings, MedianCollector& collector) {
    std::vector<std::string> flags;
    if (settings.smoke) {
        flags = {"--benchmark_repetitions=1", "--benchmark_min_time=0.001"};
    } else {
        flags = {"--benchmark_repetitions=" + std::to_string(settings.repetitions),
                 "--benchmark_enable_random_interleaving=true",
                 "--benchmark_min_time=" + std::to_string(settings.minTime)};
    }
    // The defaults go before the user's arguments, so a flag repeated on the command line is
    // parsed later.
    std::vector<char*> arguments{argv[0]};
    // The pointers point into the strings of flags, which stay alive until this function returns.
    for (std::string& flag : flags)
        arguments.push_back(flag.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // Initialize removes the flags it knows; anything left over is unknown, and the function
    // returns before measuring.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector.allSucceeded();
}

}  // namespace corvane::bench
