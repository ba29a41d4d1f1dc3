// Generation throughput on large synthetic forms. Linear generation means that ten times the
// components take about ten times as long; the ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/synthetic_forms.h"
#include "forms/line_list.h"
#include "generator/generator.h"

namespace quarlin::bench {
namespace {

class NoPrompts final : public Prompts {
 public:
  Answer Ask(const Message&) override { return Answer::Ok; }
  std::string ChooseCompanionFile() override { return {}; }
};

void GenerateForm(benchmark::State& state) {
  LineList formText;
  formText.Assign(SyntheticForm(static_cast<int>(state.range(0))));
  GenerationOptionValues options;
  NoPrompts prompts;
  std::int64_t lines = 0;
  for (auto _ : state) {
    auto output = std::make_unique<LineList>();
    Generator generator(formText, *output, options, prompts);
    generator.SetFormFileLabel("SYNTH.DFM");
    generator.StartGeneration();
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
  LineList formText;
  formText.Assign(std::move(lines));
  GenerationOptionValues options;
  NoPrompts prompts;
  for (auto _ : state) {
    auto output = std::make_unique<LineList>();
    Generator generator(formText, *output, options, prompts);
    generator.StartGeneration();
    benchmark::DoNotOptimize(output->Count());
    state.PauseTiming();
    output.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GenerateGlyph)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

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
  benchmark::Shutdown();
  return 0;
}
