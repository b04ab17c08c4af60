// kesta-bench: registers the benchmarks of this folder, runs them with Google Benchmark and ends
// with a summary of ratios to their references (Summary.cpp).
//
// The summary compares medians of real time. A present leaves work to another process (the X
// server), so its benchmark also runs by real time, which Google Benchmark marks by naming it
// "BM_x/real_time"; the reporter below drops that suffix so that every run keeps the name the
// summary and the readers of the JSON output expect.
//
// Unless given on the command line, each benchmark runs 50 short repetitions (0.02 s) in random
// order among all the others, and only their aggregates are reported: the two medians of a
// ratio then come from the same stretch of time, however the machine's load changes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Summary.h"

namespace {

using benchmark::BenchmarkReporter;

// Passes every report to the reporter of the chosen format and keeps the medians.
class CollectingReporter final : public BenchmarkReporter {
public:
    explicit CollectingReporter(std::unique_ptr<BenchmarkReporter> inner) : m_inner(std::move(inner)) {}

    bool ReportContext(const Context& context) override { return m_inner->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> renamed = reports;
        for (Run& run : renamed) {
            run.run_name.time_type.clear();
            Collect(run);
        }
        m_inner->ReportRuns(renamed);
    }

    void Finalize() override { m_inner->Finalize(); }

    // The median of each benchmark: the median aggregate when there is one, else the median of
    // its repetitions as they were reported.
    kesta::bench::Medians Medians() const
    {
        kesta::bench::Medians out = m_medians;
        for (const auto& [name, times] : m_repetitions) {
            if (out.count(name) == 0 && !times.empty()) {
                std::vector<double> sorted = times;
                std::sort(sorted.begin(), sorted.end());
                const std::size_t mid = sorted.size() / 2;
                out[name] = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
            }
        }
        return out;
    }

    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void Collect(const Run& run)
    {
        const std::string name = run.run_name.str();
        if (run.error_occurred) {
            const std::string error = name + ": " + run.error_message;
            if (std::find(m_errors.begin(), m_errors.end(), error) == m_errors.end()) {
                m_errors.push_back(error);
            }
            return;
        }
        const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        if (run.run_type == Run::RT_Iteration) {
            m_repetitions[name].push_back(ns);
            for (const auto& [counter, value] : run.counters) {
                m_repetitions[name + ":" + counter].push_back(value.value);
            }
        } else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime) {
            m_medians[name] = ns;
            for (const auto& [counter, value] : run.counters) {
                m_medians[name + ":" + counter] = value.value;
            }
        }
    }

    std::unique_ptr<BenchmarkReporter> m_inner;
    kesta::bench::Medians m_medians;
    std::map<std::string, std::vector<double>> m_repetitions;
    std::vector<std::string> m_errors;
};

bool HasFlag(const std::vector<char*>& args, const char* flag)
{
    const std::size_t length = std::strlen(flag);
    for (const char* arg : args) {
        if (std::strncmp(arg, flag, length) == 0 && (arg[length] == '=' || arg[length] == '\0')) {
            return true;
        }
    }
    return false;
}

std::string FlagValue(const std::vector<char*>& args, const char* flag, const char* fallback)
{
    const std::string prefix = std::string(flag) + "=";
    std::string value = fallback;
    for (const char* arg : args) {
        if (std::strncmp(arg, prefix.c_str(), prefix.size()) == 0) {
            value = arg + prefix.size();
        }
    }
    return value;
}

std::unique_ptr<BenchmarkReporter> MakeReporter(const std::string& format)
{
    if (format == "json") {
        return std::make_unique<benchmark::JSONReporter>();
    }
    const int color = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : 0;
    return std::make_unique<benchmark::ConsoleReporter>(
        static_cast<benchmark::ConsoleReporter::OutputOptions>(benchmark::ConsoleReporter::OO_Tabular |
                                                               color));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<char*> given(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> defaults;
    if (!HasFlag(given, "--benchmark_repetitions")) {
        defaults.emplace_back("--benchmark_repetitions=50");
    }
    if (!HasFlag(given, "--benchmark_min_time")) {
        defaults.emplace_back("--benchmark_min_time=0.02");
    }
    if (!HasFlag(given, "--benchmark_report_aggregates_only") &&
        !HasFlag(given, "--benchmark_display_aggregates_only")) {
        defaults.emplace_back("--benchmark_report_aggregates_only=true");
    }
    if (!HasFlag(given, "--benchmark_enable_random_interleaving")) {
        defaults.emplace_back("--benchmark_enable_random_interleaving=true");
    }
    const std::string format = FlagValue(given, "--benchmark_format", "console");
    if (format != "console" && format != "json") {
        std::cerr << "kesta-bench: unknown --benchmark_format '" << format << "' (console or json)\n";
        return 2;
    }
    static char program[] = "kesta-bench";
    std::vector<char*> args {argc > 0 ? argv[0] : program};
    for (std::string& flag : defaults) {
        args.push_back(flag.data());
    }
    args.insert(args.end(), given.begin(), given.end());

    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }
    CollectingReporter reporter(MakeReporter(format));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The summary goes beside a console table, and out of the way of JSON or CSV on stdout.
    std::ostream& out = format == "console" ? std::cout : std::cerr;
    kesta::bench::PrintSummary(reporter.Medians(), out);
    for (const std::string& error : reporter.Errors()) {
        out << "skipped " << error << "\n";
    }
    out.flush();
    return 0;
}
