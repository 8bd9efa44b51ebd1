// The main of every benchmark program. The game's heap settings first, as the game's own main applies them; then
// either the benchmarks as Google Benchmark runs them, or, given pairs, each case and its baseline in turn in this
// one process (case, baseline, case, baseline, ...) for a number of rounds, written out round by round:
//
//   --pair=CASE,BASELINE   a pair by full benchmark names (repeatable)
//   --pair_rounds=N        rounds of every pair (default 7)
//   --pair_out=FILE        the rounds as JSON: per run, seconds of CPU and of wall time an iteration
//
// A run's CPU time is the benchmark's own (thread or process, as the benchmark asks) plus its counter
// "other_process_cpu" (seconds an iteration spent in a helper process, such as the bench's X server).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/HeapSettings.h"

namespace {

struct Measured {
    bool found = false;
    std::string error;
    double cpu = 0, real = 0;  // seconds an iteration
    long long iterations = 0;
};

// Shows the runs as the console reporter does (its header once) and keeps the last one's figures.
class Collector : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override {
        if (contextShown_) return true;
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            last.found = true;
            last.error = run.error_occurred ? run.error_message : "";
            last.iterations = static_cast<long long>(run.iterations);
            const double n = run.iterations > 0 ? static_cast<double>(run.iterations) : 1.0;
            last.real = run.real_accumulated_time / n;
            last.cpu = run.cpu_accumulated_time / n;
            const auto other = run.counters.find("other_process_cpu");
            if (other != run.counters.end()) last.cpu += other->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Measured last;

private:
    bool contextShown_ = false;
};

// The filter that matches exactly the given name.
std::string ExactFilter(const std::string& name) {
    std::string filter = "^";
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) filter += '\\';
        filter += c;
    }
    return filter + "$";
}

Measured RunOne(Collector& collector, const std::string& name) {
    collector.last = Measured{};
    benchmark::RunSpecifiedBenchmarks(&collector, ExactFilter(name));
    return collector.last;
}

nlohmann::json ToJson(const Measured& m) {
    nlohmann::json j = {{"cpu", m.cpu}, {"real", m.real}, {"iterations", m.iterations}};
    if (!m.found) j["error"] = "not registered";
    else if (!m.error.empty()) j["error"] = m.error;
    return j;
}

bool TakeFlag(const std::string& arg, const char* flag, std::string& value) {
    const std::string prefix = std::string("--") + flag + "=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return false;
    value = arg.substr(prefix.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!Platform::HeapSettings::ApplyForGame()) std::fprintf(stderr, "bench: the allocator refused the game's heap settings\n");
    std::vector<std::pair<std::string, std::string>> pairs;
    int rounds = 7;
    std::string out;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (i > 0 && TakeFlag(arg, "pair", value)) {
            const auto comma = value.find(',');
            if (comma == std::string::npos) {
                std::fprintf(stderr, "bench: --pair=%s names no baseline (CASE,BASELINE)\n", value.c_str());
                return 2;
            }
            pairs.emplace_back(value.substr(0, comma), value.substr(comma + 1));
        } else if (i > 0 && TakeFlag(arg, "pair_rounds", value)) {
            rounds = std::max(1, std::atoi(value.c_str()));
        } else if (i > 0 && TakeFlag(arg, "pair_out", value)) {
            out = value;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    if (pairs.empty()) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    Collector collector;
    nlohmann::json result = nlohmann::json::array();
    for (const auto& [c, b] : pairs) result.push_back({{"case", c}, {"baseline", b}, {"rounds", nlohmann::json::array()}});
    for (int round = 0; round < rounds; ++round)
        for (size_t p = 0; p < pairs.size(); ++p) {
            const Measured c = RunOne(collector, pairs[p].first);
            const Measured b = RunOne(collector, pairs[p].second);
            result[p]["rounds"].push_back({{"case", ToJson(c)}, {"baseline", ToJson(b)}});
        }
    benchmark::Shutdown();
    if (!out.empty()) {
        std::ofstream file(out);
        file << result.dump(1) << '\n';
        if (!file) {
            std::fprintf(stderr, "bench: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
