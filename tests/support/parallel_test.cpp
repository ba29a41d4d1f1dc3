// The jobs of a run are each done once, by the threads kept between runs or by threads of their
// own where a run is already using those: one run after another, runs from several threads at
// once, and a job that runs jobs of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/parallel.h"

namespace quarlin::testing {
namespace {

// How often each of `count` jobs ran in one run.
std::vector<int> Ran(unsigned count) {
  std::vector<std::atomic<int>> times(count);
  RunJobs(count, [&](unsigned k) { times[k].fetch_add(1); });
  std::vector<int> ran;
  for (const auto& t : times) ran.push_back(t.load());
  return ran;
}

TEST(RunJobs, DoesEveryJobOnce) {
  for (int round = 0; round < 50; ++round)
    for (const unsigned count : {0u, 1u, 2u, 7u, 40u}) ASSERT_EQ(Ran(count), std::vector<int>(count, 1)) << count;
}

TEST(RunJobs, RunsFromSeveralThreadsAndWithinAJobAllEnd) {
  std::atomic<int> done{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        RunJobs(5, [&](unsigned) {
          std::atomic<int> inner{0};
          RunJobs(3, [&](unsigned) { inner.fetch_add(1); });
          if (inner.load() == 3) done.fetch_add(1);
        });
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(done.load(), 4 * 20 * 5);
}

}  // namespace
}  // namespace quarlin::testing
