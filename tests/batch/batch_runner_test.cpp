// The batch's scheduler on its own: pieces finished in their order whatever the threads, results
// committed only behind every piece before them, a failure that stops the run.
#include "batch/batch_runner.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarlin::testing {
namespace {

using cli::PieceRun;
using cli::PieceTasks;
using cli::Worked;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A run that records what was done, from any thread. Pieces take longer the earlier they come
// (so that later ones are done first), and `results` says what each one comes to.
struct Recorder {
  explicit Recorder(std::vector<Worked> pieceResults) : results(std::move(pieceResults)), worked(results.size()) {}

  PieceTasks Tasks() {
    PieceTasks tasks;
    tasks.work = [this](std::size_t i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200 * ((results.size() - i) % 7)));
      worked[i] = true;
      std::lock_guard lock(mutex);
      started.push_back(i);
      return results[i];
    };
    tasks.commit = [this](std::size_t i) {
      std::lock_guard lock(mutex);
      for (std::size_t before = 0; before < i; ++before)
        if (!worked[before] || results[before] == Worked::Failed) early.push_back(i);
      committed.push_back(i);
    };
    tasks.finish = [this](std::size_t i, bool last) {  // one at a time
      finished.push_back(i);
      if (last) lasts.push_back(i);
    };
    return tasks;
  }

  std::vector<Worked> results;
  std::vector<std::atomic<bool>> worked;
  std::mutex mutex;
  std::vector<std::size_t> started, committed, early, finished, lasts;
};

std::vector<std::size_t> UpTo(std::size_t count) {
  std::vector<std::size_t> all(count);
  for (std::size_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

TEST(BatchRunner, PiecesFinishInTheirOrderAndCommitBehindAllBeforeThemOnAnyNumberOfThreads) {
  constexpr std::size_t kPieces = 60;
  std::vector<Worked> results(kPieces, Worked::ToCommit);
  for (std::size_t i = 0; i < kPieces; i += 5) results[i] = Worked::Done;  // already in place
  std::vector<std::size_t> groups(kPieces);
  for (std::size_t i = 0; i < kPieces; ++i) groups[i] = i * 4 / kPieces;  // four folders
  for (const std::size_t threads : {1, 3, 8, 100}) {
    Recorder run(results);
    EXPECT_EQ(cli::RunPieces({groups, threads, false}, run.Tasks()), kPieces) << threads;
    EXPECT_EQ(run.finished, UpTo(kPieces)) << threads;
    EXPECT_THAT(run.lasts, ElementsAre(kPieces - 1)) << threads;
    EXPECT_THAT(run.early, IsEmpty()) << threads;
    std::set<std::size_t> committed(run.committed.begin(), run.committed.end());
    EXPECT_EQ(committed.size(), run.committed.size()) << "each once, on " << threads;
    for (std::size_t i = 0; i < kPieces; ++i) EXPECT_EQ(committed.count(i), results[i] == Worked::ToCommit ? 1u : 0u);
  }
}

TEST(BatchRunner, ThreadsTakeTheGroupsInTurn) {
  Recorder run(std::vector<Worked>(6, Worked::Done));
  cli::RunPieces({{0, 0, 0, 1, 1, 2}, 1, false}, run.Tasks());
  EXPECT_THAT(run.started, ElementsAre(0, 3, 5, 1, 4, 2));
  EXPECT_EQ(run.finished, UpTo(6));
}

TEST(BatchRunner, AFailureStopsTheRunUnlessToldToGoOn) {
  constexpr std::size_t kPieces = 40, kFailing = 17;
  std::vector<Worked> results(kPieces, Worked::ToCommit);
  results[kFailing] = Worked::Failed;
  results[30] = Worked::Failed;
  const std::vector<std::size_t> oneFolder(kPieces, 0);
  for (const std::size_t threads : {1, 4, 16}) {
    Recorder stops(results);
    EXPECT_EQ(cli::RunPieces({oneFolder, threads, false}, stops.Tasks()), kFailing + 1) << threads;
    EXPECT_EQ(stops.finished, UpTo(kFailing + 1)) << threads;
    EXPECT_THAT(stops.lasts, ElementsAre(kFailing)) << threads;
    std::set<std::size_t> committed(stops.committed.begin(), stops.committed.end());
    EXPECT_THAT(committed, ElementsAreArray(UpTo(kFailing))) << threads;

    Recorder goesOn(results);
    EXPECT_EQ(cli::RunPieces({oneFolder, threads, true}, goesOn.Tasks()), kPieces) << threads;
    EXPECT_EQ(goesOn.finished, UpTo(kPieces)) << threads;
    EXPECT_EQ(goesOn.committed.size(), kPieces - 2) << threads;
  }
  // On one thread, nothing after the failure is started at all.
  Recorder alone(results);
  cli::RunPieces({oneFolder, 1, false}, alone.Tasks());
  EXPECT_EQ(alone.started, UpTo(kFailing + 1));
}

TEST(BatchRunner, NothingToDoFinishesNothing) {
  Recorder run({});
  EXPECT_EQ(cli::RunPieces({{}, 8, false}, run.Tasks()), 0u);
  EXPECT_THAT(run.finished, IsEmpty());
}

}  // namespace
}  // namespace quarlin::testing
