// Generation throughput on large synthetic forms. Linear generation means that ten times the
// components take about ten times as long; the ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <map>
#include <memory>
#include <string>

#include "bench/synthetic_forms.h"
#include "support/line_list.h"
#include "generator/generator.h"

namespace quarlin::bench {
namespace {

class NoPrompts final : public Prompts {
 public:
  Answer Ask(const Message&) override { return Answer::Ok; }
  std::string ChooseCompanionFile() override { return {}; }
};

void GenerateForm(benchmark::State& state) {
  FormText formText;
  formText.lines.Assign(SyntheticForm(static_cast<int>(state.range(0))));
  Settings settings;
  settings.label = "SYNTH.DFM";
  NoPrompts prompts;
  std::int64_t lines = 0;
  for (auto _ : state) {
    auto output = std::make_unique<LineList>();
    Generator generator(formText, *output, prompts);
    generator.StartGeneration(settings);
    lines += output->Count();
    benchmark::DoNotOptimize(output->Count());
    // Freeing the output is not part of generating it.
    state.PauseTiming();
    output.reset();
    state.ResumeTiming();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(GenerateForm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One glyph of the given size in a form that already has 10,000 components.
void GenerateGlyph(benchmark::State& state) {
  std::vector<std::string> lines = SyntheticForm(10000);
  const auto glyph = BinaryPropertyLines("Glyph.Data", static_cast<std::size_t>(state.range(0)), 4);
  lines.pop_back();  // the form's end line
  lines.push_back("  object BitBtn1: TBitBtn");
  lines.insert(lines.end(), glyph.begin(), glyph.end());
  lines.push_back("  end");
  lines.push_back("end");
  FormText formText;
  formText.lines.Assign(std::move(lines));
  const Settings settings;
  NoPrompts prompts;
  for (auto _ : state) {
    auto output = std::make_unique<LineList>();
    Generator generator(formText, *output, prompts);
    generator.StartGeneration(settings);
    benchmark::DoNotOptimize(output->Count());
    state.PauseTiming();
    output.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GenerateGlyph)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A project of 2,000 form files, converted as one batch on the given number of threads.
class FormTree {
 public:
  FormTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarlin-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // Like the forms of real projects (about 145 KB on average in our corpus): 300 components
    // and two buttons with pictures of 16 KB.
    std::vector<std::string> lines = SyntheticForm(300);
    lines.pop_back();  // the form's end line
    for (const char* button : {"BitBtn1", "BitBtn2"}) {
      lines.push_back(std::string("  object ") + button + ": TBitBtn");
      for (auto& line : BinaryPropertyLines("Glyph.Data", 16 << 10, 4)) lines.push_back(std::move(line));
      lines.push_back("  end");
    }
    lines.push_back("end");
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    for (int i = 0; i < 2000; ++i) {
      const auto folder = root_ / "src" / ("unit" + std::to_string(i / 100));
      std::filesystem::create_directories(folder);
      std::ofstream(folder / ("Form" + std::to_string(i) + ".dfm"), std::ios::binary) << text;
    }
  }
  ~FormTree() { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

// The program itself, as a build script would run it.
void ConvertTree(benchmark::State& state) {
  static FormTree tree;
  const std::string command = std::string(QUARLIN_EXECUTABLE) + " convert -r " + (tree.root_ / "src").string() +
                              " -d " + (tree.root_ / "out").string() + " -q -j " + std::to_string(state.range(0));
  // Each run starts with nothing of the tree's or of an earlier run's files still on its way to
  // the disk, so that the system's writing back and freeing of them does not fall into one run
  // and not into another.
  ::sync();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the batch failed");
    // Every run writes all of its outputs anew.
    state.PauseTiming();
    std::filesystem::remove_all(tree.root_ / "out");
    ::sync();
    state.ResumeTiming();
  }
  state.counters["forms/s"] = benchmark::Counter(2000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ConvertTree)->Arg(1)->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// What this machine gives on many threads at all, beside the batch: integer arithmetic in
// registers, in small pieces handed out as the batch hands out forms, on one thread and on all.
// Other work on the machine, or cores that are not whole cores, show here as well.
void ComputeLoop(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  constexpr int kPieces = 600;
  for (auto _ : state) {
    std::atomic<int> next{0};
    auto work = [&next] {
      std::uint64_t x = 1;
      while (next.fetch_add(1) < kPieces)
        for (int i = 0; i < (1 << 20); ++i) x = x * 6364136223846793005u + 1442695040888963407u;
      benchmark::DoNotOptimize(x);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
  }
}
BENCHMARK(ComputeLoop)->Arg(1)->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the time of every run so that ratios between runs can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the fastest one counts: the others met more noise.
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double time = run.GetAdjustedRealTime();
      auto [it, added] = seconds.emplace(run.benchmark_name(), time);
      if (!added && time < it->second) it->second = time;
    }
  }
  std::map<std::string, double> seconds;
};

void PrintRatio(const RatioReporter& reporter, const std::string& small, const std::string& large,
                const char* what, double limit) {
  const auto a = reporter.seconds.find(small);
  const auto b = reporter.seconds.find(large);
  if (a == reporter.seconds.end() || b == reporter.seconds.end() || a->second <= 0) return;
  const double ratio = b->second / a->second;
  std::printf("%s: %.2f times as long (linear: at most %.0f) %s\n", what, ratio, limit,
              ratio <= limit ? "ok" : "TOO SLOW");
}

}  // namespace
}  // namespace quarlin::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quarlin::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  quarlin::bench::PrintRatio(reporter, "GenerateForm/10000", "GenerateForm/100000",
                             "100,000 components against 10,000", 12);
  quarlin::bench::PrintRatio(reporter, "GenerateGlyph/65536", "GenerateGlyph/4194304",
                             "a glyph of 4 MB against one of 64 KB, beside 10,000 components", 80);
  const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  const auto one = reporter.seconds.find("ConvertTree/1/real_time");
  const auto all = reporter.seconds.find("ConvertTree/" + cores + "/real_time");
  if (one != reporter.seconds.end() && all != reporter.seconds.end() && all->second > 0)
    std::printf("2,000 forms on %s threads against one: %.2f times as fast (aim: at least %.1f)\n", cores.c_str(),
                one->second / all->second, 0.6 * std::stod(cores));
  const auto loopOne = reporter.seconds.find("ComputeLoop/1/real_time");
  const auto loopAll = reporter.seconds.find("ComputeLoop/" + cores + "/real_time");
  if (loopOne != reporter.seconds.end() && loopAll != reporter.seconds.end() && loopAll->second > 0)
    std::printf("arithmetic alone on %s threads against one: %.2f times as fast (what the machine gives now)\n",
                cores.c_str(), loopOne->second / loopAll->second);
  benchmark::Shutdown();
  return 0;
}
