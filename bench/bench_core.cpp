// Hot paths of the core: a frame full of components that do nothing per frame, resuming timed
// sequences, and the game manager's tick list against plain virtual calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "game/core/callback_list.h"
#include "game/core/game_manager.h"
#include "game/core/update_optimizer.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/sequence/sequence.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Overrides nothing, so it must stay out of every per-frame list.
struct Idle : Component {};

// A world whose objects each carry one Idle; the first frame runs their starts.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateObject("Idle").AddComponent<Idle>();
    world.Frame(kStep);
    for (auto _ : state) world.Frame(kStep);
    state.counters["components"] = count;
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10'000)->Unit(benchmark::kMicrosecond);

TimedSequence EveryFrame() {
    for (;;) co_await NextFrame();
}

struct SequenceHost : Component {};

// Every sequence is resumed once per frame; the frame's fixed cost is spread over them all, so
// the per-resume figure is an upper bound that tightens as the count grows.
void BM_SequenceResume(benchmark::State& state) {
    World world;
    const auto count = static_cast<int>(state.range(0));
    auto* host = world.CreateObject("Host").AddComponent<SequenceHost>();
    for (int i = 0; i < count; ++i) host->StartSequence(EveryFrame());
    world.Frame(kStep);
    for (auto _ : state) world.Frame(kStep);
    state.counters["per_resume"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceResume)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A component that ticks through the game manager instead of an Update of its own.
struct Ticker : Component, IUpdateOptimizer {
    int ticks = 0;
    void AddUpdate() override {}
    void RemoveUpdate() override {}
    void TickUpdate() override { ++ticks; }
};

constexpr int kTickers = 10'000;

// The whole frame, so the figure includes the game manager's own Update and the frame's fixed
// cost (a fraction of a microsecond, see the idle frame above).
void BM_TickListFrame(benchmark::State& state) {
    World world;
    auto* manager = world.CreateObject("GameManager").AddComponent<GameManager>();
    for (int i = 0; i < kTickers; ++i) {
        auto* t = world.CreateObject("Ticker").AddComponent<Ticker>();
        manager->m_TickUpdate.Add<&Ticker::TickUpdate>(t);
    }
    world.Frame(kStep);
    for (auto _ : state) world.Frame(kStep);
    state.counters["per_tick"] = benchmark::Counter(
        kTickers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickListFrame)->Unit(benchmark::kMicrosecond);

// Registering (and then removing, newest first and oldest first) a whole crowd of tickers: each
// registration and removal costs the same however many are registered.
void BM_RegisterTickers(benchmark::State& state) {
    World world;
    const auto count = static_cast<int>(state.range(0));
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count; ++i)
        tickers.push_back(world.CreateObject("Ticker").AddComponent<Ticker>());
    double addMs = 0, removeMs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        CallbackList list;
        const auto t0 = std::chrono::steady_clock::now();
        for (Ticker* t : tickers) list.Add<&IUpdateOptimizer::TickUpdate>(t);
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; i += 2) list.Remove<&IUpdateOptimizer::TickUpdate>(tickers[i]);
        for (int i = count - 1; i > 0; i -= 2)
            list.Remove<&IUpdateOptimizer::TickUpdate>(tickers[i]);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(list.size());
        addMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        removeMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++rounds;
    }
    state.counters["register_ms"] = addMs / static_cast<double>(rounds);
    state.counters["remove_ms"] = removeMs / static_cast<double>(rounds);
}
BENCHMARK(BM_RegisterTickers)
    ->ArgName("tickers")
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

// The floor the tick list is measured against: the same objects, called through their interface.
void BM_PlainVirtualLoop(benchmark::State& state) {
    World world;
    std::vector<IUpdateOptimizer*> tickers;
    for (int i = 0; i < kTickers; ++i)
        tickers.push_back(world.CreateObject("Ticker").AddComponent<Ticker>());
    for (auto _ : state) {
        for (IUpdateOptimizer* t : tickers) t->TickUpdate();
        benchmark::ClobberMemory();
    }
    state.counters["per_tick"] = benchmark::Counter(
        kTickers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
