// Conversion throughput of binary form files, in MB of form file a second, on a synthetic form
// of 10,000 components and 100 glyphs of 64 KB; side by side with Free Pascal's own converter
// (ObjectResourceToText of its Classes unit), compiled from bench/fpc_peer when fpc is there.
// Beside them the readers' share of a text form's conversion: a text form of 100,000 components
// (18.4 MB) from its bytes to its form text, in memory, on one thread and on the machine's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/fpc_peer.h"
#include "bench/synthetic_binary_form.h"
#include "bench/synthetic_text_form.h"
#include "files/file_access.h"
#include "readers/form_file.h"

namespace quarlin::bench {
namespace {

constexpr int kComponents = 10000;
constexpr int kGlyphs = 100;
constexpr std::size_t kGlyphBytes = 64 * 1024;
constexpr int kTextComponents = 100000;
// What the readers may take of the whole conversion of the text form.
constexpr double kAimTextMegabytes = 700;

const std::string& Form() {
  static const std::string form = SyntheticBinaryForm(kComponents, kGlyphs, kGlyphBytes);
  return form;
}

// The interface of the original: a stream in, a stream out.
void FormFileToTextStreams(benchmark::State& state) {
  const std::string& form = Form();
  std::istringstream in(form);
  for (auto _ : state) {
    // As the peer does: the input stream rewound, a new output stream.
    in.clear();
    in.seekg(0);
    std::ostringstream out;
    FormFileToText(in, out);
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * form.size()));
}
BENCHMARK(FormFileToTextStreams)->Unit(benchmark::kMillisecond);

// From the bytes in memory to the text in memory, as loading and `quarlin text` do.
void ConvertFormFileInMemory(benchmark::State& state) {
  const std::string& form = Form();
  for (auto _ : state) {
    std::string text = ConvertFormFile(form);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * form.size()));
}
BENCHMARK(ConvertFormFileInMemory)->Unit(benchmark::kMillisecond);

const std::string& TextForm() {
  static const std::string form = SyntheticTextForm(kTextComponents);
  return form;
}

// A text form from its bytes to its form text, as `quarlin convert` does before generating.
void ConvertTextFormInMemory(benchmark::State& state) {
  const std::string& form = TextForm();
  for (auto _ : state) {
    std::string text = ConvertFormFile(form);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * form.size()));
}
BENCHMARK(ConvertTextFormInMemory)->Unit(benchmark::kMillisecond);

// The same on the machine's threads, as `quarlin convert` reads a form this large.
void ConvertTextFormInMemoryOnThreads(benchmark::State& state) {
  const std::string& form = TextForm();
  TextFormOptions options;
  options.threads = std::max(1u, std::thread::hardware_concurrency());
  for (auto _ : state) {
    std::vector<std::string> parts = ConvertFormFileInParts(form, options);
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * form.size()));
}
BENCHMARK(ConvertTextFormInMemoryOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the peer on the form file once and takes the time it measured of its conversion alone.
void FreePascalObjectResourceToText(benchmark::State& state, std::string peer, std::string formPath) {
  for (auto _ : state) {
    PeerRun run;
    if (!RunFreePascalPeer(peer, "binary", formPath, 1, run)) {
      state.SkipWithError("the peer did not convert the form");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["text_MB"] = static_cast<double>(run.written) / 1e6;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Form().size()));
}

class ThroughputReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const auto bytes = run.counters.find("bytes_per_second");
      if (run.run_type == Run::RT_Iteration && bytes != run.counters.end())
        megabytesPerSecond[run.run_name.function_name] = bytes->second.value / 1e6;
    }
  }
  std::map<std::string, double> megabytesPerSecond;
};

}  // namespace
}  // namespace quarlin::bench

int main(int argc, char** argv) {
  using namespace quarlin::bench;
  benchmark::Initialize(&argc, argv);
  const std::string folder = quarlin::ProgramDir();
  const std::string formPath = folder + "synthetic_form.dfm";
  std::ofstream(formPath, std::ios::binary) << Form();
  std::printf("Synthetic binary form: %d components, %d glyphs of %zu KB, %.1f MB\n", kComponents, kGlyphs,
              kGlyphBytes / 1024, static_cast<double>(Form().size()) / 1e6);

  const std::string peer = CompileFreePascalPeer(folder);
  if (!peer.empty())
    benchmark::RegisterBenchmark("FreePascalObjectResourceToText", FreePascalObjectResourceToText, peer, formPath)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);

  ThroughputReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Ours against the peer. The peer converts from memory to memory, as ConvertFormFile does;
  // FormFileToText into a std::ostringstream spends most of its time in the string stream's own
  // growth (its copies and fresh pages), so its ratio is shown beside, not as the aim's measure.
  const auto& rates = reporter.megabytesPerSecond;
  const auto rate = [&](const char* name) {
    const auto found = rates.find(name);
    return found == rates.end() ? 0.0 : found->second;
  };
  const double peerRate = rate("FreePascalObjectResourceToText");
  const double memoryRate = rate("ConvertFormFileInMemory");
  const double streamRate = rate("FormFileToTextStreams");
  if (peerRate > 0) std::printf("Free Pascal ObjectResourceToText, memory stream to memory stream: %7.1f MB/s\n", peerRate);
  if (memoryRate > 0) {
    std::printf("ours, ConvertFormFile, bytes to text in memory:                   %7.1f MB/s", memoryRate);
    if (peerRate > 0)
      std::printf("  %5.1f times the peer (aim: 20) %s", memoryRate / peerRate, memoryRate >= 20 * peerRate ? "ok" : "BELOW AIM");
    std::printf("\n");
  }
  if (const double textRate = rate("ConvertTextFormInMemory"); textRate > 0)
    std::printf("ours, ConvertFormFile, the %.1f MB text form to text, one thread:    %7.1f MB/s\n",
                static_cast<double>(TextForm().size()) / 1e6, textRate);
  if (const double textRate = rate("ConvertTextFormInMemoryOnThreads"); textRate > 0)
    std::printf("ours, the same on %2u threads, as quarlin convert reads it:         %7.1f MB/s (aim: %.0f) %s\n",
                std::max(1u, std::thread::hardware_concurrency()), textRate, kAimTextMegabytes,
                textRate >= kAimTextMegabytes ? "ok" : "BELOW AIM");
  if (streamRate > 0) {
    std::printf("ours, FormFileToText, string stream to string stream:             %7.1f MB/s", streamRate);
    if (peerRate > 0) std::printf("  %5.1f times the peer", streamRate / peerRate);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
