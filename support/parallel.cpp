#include "support/parallel.h"

#include <atomic>
#include <thread>
#include <vector>

namespace quarlin {

namespace {
std::atomic<std::size_t> threshold{std::size_t{4} << 20};
}  // namespace

std::size_t ParallelThreshold() { return threshold.load(std::memory_order_relaxed); }

void SetParallelThreshold(std::size_t bytes) { threshold.store(bytes, std::memory_order_relaxed); }

unsigned ThreadsForForm(std::size_t bytes, unsigned allowed) {
  return bytes >= ParallelThreshold() && allowed > 1 ? allowed : 1;
}

void RunJobs(unsigned count, const std::function<void(unsigned)>& job) {
  std::vector<std::thread> threads;
  threads.reserve(count > 0 ? count - 1 : 0);
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads.emplace_back(job, k);
    } catch (...) {
      job(k);  // no thread to be had: the job runs here
    }
  }
  if (count > 0) job(0);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace quarlin
