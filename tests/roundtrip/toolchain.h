// Free Pascal, the LCL and the component packages that come with Lazarus, as the round trip's
// programs and the class facts program use them; and the small file and process helpers both
// share.
#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "roundtrip/process.h"

namespace quarlin::roundtrip {

constexpr int kCompileSeconds = 300;
constexpr int kRunSeconds = 60;

struct Toolchain {
  std::string fpc;
  std::filesystem::path lazarus;       // the Lazarus folder
  std::string target;                  // x86_64-linux
  std::vector<std::string> unitPaths;  // -Fu folders of the LCL and of the packages used
  std::filesystem::path peerUnits;
  std::string uses;                            // the programs' uses clause, without its last unit
  std::vector<std::string> packages, missing;  // the packages used, and those that are not there
  // For the class facts program: the folders of the packages' design-time units, and per package
  // used the units whose Register procedures register its classes.
  std::vector<std::string> designPaths;
  std::vector<std::pair<std::string, std::vector<std::string>>> registering;
};

// Free Pascal, the newest LCL installed beside it with its gtk2 widgetset, and the packages of
// it that the round trip uses, checked in the folder `work` (which holds what is compiled from
// Lazarus's sources); the peer's units go to `peerUnits`. With the class facts `facts`, each
// package's uses clause also names the units that declare the classes it registers. Throws
// std::runtime_error with what is missing.
Toolchain FindToolchain(const std::filesystem::path& work, const std::filesystem::path& peerUnits,
                        const std::string& facts = {});

// The compiler's arguments for a program of the round trip, its units and program into `outDir`.
std::vector<std::string> CompilerArguments(const Toolchain& tools, const std::filesystem::path& outDir);

// The units of a Lazarus package file (.lpk) that have a Register procedure, in its order.
std::vector<std::string> RegisteringUnits(const std::string& lpk);

std::string ReadFile(const std::filesystem::path& path);
// Throws std::filesystem::filesystem_error when it cannot, naming a full disk as that.
void WriteFile(const std::filesystem::path& path, const std::string& text);
// Fails the run, naming `folder`, when its disk (that of its nearest folder that is there) has
// less room than a form's work needs.
void CheckRoom(const std::filesystem::path& folder);
std::vector<std::string> Lines(const std::string& text);
std::string FirstLine(const std::string& text);
// Removes the files `names` of `dir`, those that are there.
void RemoveFiles(const std::filesystem::path& dir, std::initializer_list<const char*> names);
// A program's object files are of no use once it is linked.
void RemoveObjects(const std::filesystem::path& dir, const std::string& program);

// Runs a program that opens the X display. A display that refuses a connection now and then, as
// it did once on a loaded two-core machine, is tried again a few times before the run counts.
ProcessResult RunOnDisplay(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                           const std::string& out, const std::string& err, int seconds = kRunSeconds);

// Threads that each run a piece of work; the first exception one of them throws is thrown again
// by Join, once all have ended, and tells the others to take no more (Stopped).
class Threads {
 public:
  template <class Work>
  void Start(Work work) {
    threads_.emplace_back([this, work] {
      try {
        work();
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopped_ = true;
      }
    });
  }
  bool Stopped() const { return stopped_; }
  void Join() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::atomic<bool> stopped_{false};
};

}  // namespace quarlin::roundtrip
