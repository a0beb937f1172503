// Frame times of a whole-frame benchmark as a distribution: the mean alone hides the frame that
// stutters, so every scaling benchmark reports the mean, the 95th percentile and the worst frame.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

class FrameStats {
  public:
    // Room for every frame up front, so recording allocates nothing inside the timed loop.
    explicit FrameStats(size_t frames) { ms_.reserve(frames); }

    void Add(double ms) { ms_.push_back(ms); }
    size_t count() const { return ms_.size(); }

    double Mean() const {
        double sum = 0;
        for (double v : ms_) sum += v;
        return ms_.empty() ? 0 : sum / static_cast<double>(ms_.size());
    }
    double Percentile(double p) {
        if (ms_.empty()) return 0;
        std::vector<double> sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
    double Worst() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }

    // mean_ms, p95_ms and worst_ms (prefixed: "load_" gives load_mean_ms ...).
    void Report(benchmark::State& state, const std::string& prefix = "") {
        state.counters[prefix + "mean_ms"] = Mean();
        state.counters[prefix + "p95_ms"] = Percentile(0.95);
        state.counters[prefix + "worst_ms"] = Worst();
    }

  private:
    std::vector<double> ms_;
};
