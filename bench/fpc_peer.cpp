/*
 * Builds the Free Pascal reader with fpc and runs it as a child process, both through the shell.
 * CompileFreePascalPeer gives the path that RunFreePascalPeer takes; an empty path means there is
 * nothing to run, so callers test it first. The peer hands back its results on its standard
 * output.
 */
#include "bench/fpc_peer.h"

#include <cstdio>
#include <cstdlib>

namespace quarlin::bench {

namespace {
std::string Quoted(const std::string& text) { return "'" + text + "'"; }
}  // namespace

std::string CompileFreePascalPeer(const std::string& folder) {
  if (std::system("command -v fpc >/dev/null 2>&1") != 0) {
    std::printf("Free Pascal (fpc) is not installed: only ours runs.\n");
    return {};
  }
  // `folder` must end with a slash, since names are appended to it directly.
  const std::string peer = folder + "reader_peer";
  const std::string command = "fpc -O2 -v0 " + Quoted("-FU" + folder) + " " + Quoted("-o" + peer) + " " +
                              Quoted(QUARLIN_PEER_SOURCE) + " >" + Quoted(folder + "reader_peer.log") + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::printf("The Free Pascal peer did not compile (see %sreader_peer.log): only ours runs.\n", folder.c_str());
    return {};
  }
  return peer;
}

bool RunFreePascalPeer(const std::string& peer, const std::string& kind, const std::string& formPath, int runs,
                       PeerRun& run) {
  const std::string command = Quoted(peer) + " " + kind + " " + Quoted(formPath) + " " + std::to_string(runs);
  FILE* pipe = ::popen(command.c_str(), "r");
  // Only a result of 2 means both numbers were read; a pipe that did not open counts as 0.
  const int read = pipe != nullptr ? std::fscanf(pipe, "%lf %lld", &run.seconds, &run.written) : 0;
  if (pipe != nullptr) ::pclose(pipe);
  return read == 2 && run.written > 0;
}

}  // namespace quarlin::bench
