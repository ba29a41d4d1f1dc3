// Free Pascal's own readers of form files as the benchmarks' peer (bench/fpc_peer), compiled
// when fpc is there.
#pragma once

#include <string>

namespace quarlin::bench {

// Compiles the peer into `folder`; its path, or empty (saying why) when there is no fpc or it
// does not compile.
std::string CompileFreePascalPeer(const std::string& folder);

struct PeerRun {
  double seconds = 0;     // the best of its runs, as it measures it itself
  long long written = 0;  // the size of what it wrote
};

// Runs the peer `runs` times on the form file, "binary" (ObjectResourceToText) or "text"
// (ObjectTextToBinary); false when it did not convert the form.
bool RunFreePascalPeer(const std::string& peer, const std::string& kind, const std::string& formPath, int runs,
                       PeerRun& run);

}  // namespace quarlin::bench
