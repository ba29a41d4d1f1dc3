#include "batch/batch_runner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <latch>
#include <mutex>
#include <system_error>
#include <thread>

namespace quarlin::cli {

namespace {

#ifdef _WIN32
// GCC 12's std::latch waits through the library's own table of waiters where the system has no
// futex, and there a thread can miss the count reaching zero and wait for good: the gate is a
// mutex and a condition instead.
class StartGate {
 public:
  explicit StartGate(std::ptrdiff_t count) : count_(count) {}
  void count_down(std::ptrdiff_t n) {
    std::lock_guard lock(mutex_);
    if ((count_ -= n) <= 0) open_.notify_all();
  }
  void arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (--count_ <= 0) open_.notify_all();
    open_.wait(lock, [&] { return count_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  std::ptrdiff_t count_;
};
#else
using StartGate = std::latch;
#endif

}  // namespace

namespace {

struct Slot {
  bool worked = false;   // its work is over
  Worked result = Worked::Failed;
  bool settled = false;  // failed, done, or committed: ready to be finished
};

// The order the pieces are started in: the groups in turn, each group's pieces in their order,
// the groups by their first piece.
std::vector<std::size_t> StartingOrder(const std::vector<std::size_t>& groupOf, std::size_t groupCount) {
  std::vector<std::vector<std::size_t>> groups(groupCount);
  for (std::size_t i = 0; i < groupOf.size(); ++i) groups[groupOf[i]].push_back(i);
  std::erase_if(groups, [](const auto& pieces) { return pieces.empty(); });
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
  std::vector<std::size_t> order;
  order.reserve(groupOf.size());
  for (std::size_t round = 0; order.size() < groupOf.size(); ++round)
    for (const auto& pieces : groups)
      if (round < pieces.size()) order.push_back(pieces[round]);
  return order;
}

}  // namespace

std::size_t RunPieces(const PieceRun& run, const PieceTasks& tasks) {
  const std::size_t total = run.groupOf.size();
  const bool keepGoing = run.keepGoing;
  const std::size_t groupCount =
      total == 0 ? 0 : *std::max_element(run.groupOf.begin(), run.groupOf.end()) + 1;
  const std::vector<std::size_t> order = StartingOrder(run.groupOf, groupCount);
  const std::size_t threads = std::max<std::size_t>(1, std::min(total, run.threads));

  // A result is committed only once every piece before it has succeeded, so that a failure
  // without keepGoing leaves exactly the results before it committed, whatever the number of
  // threads; and pieces are finished in their order. Whichever thread moves those points on
  // does the finishing, so that no thread waits for another.
  std::vector<Slot> slots(total);
  std::mutex mutex;
  std::condition_variable wake;  // something to commit, or nothing going on any more
  std::size_t next = 0;      // the next piece to start, in `order`
  std::size_t prefix = 0;    // every piece before it is worked and was handed on
  std::size_t finished = 0;  // every piece before it is finished
  std::size_t busy = 0;      // pieces being worked on or committed
  bool stop = false;
  std::size_t stopAt = total;        // the failure that stopped the run
  std::size_t firstFailure = total;  // the first failure known so far
  // Results that may be committed, by group. The starting order puts most of them behind the
  // first group's last piece, so that they come all at once at the end; they are committed by
  // all threads, a group each in turn, instead of by the one that moved the prefix.
  std::vector<std::deque<std::size_t>> toCommit(groupCount);
  std::size_t waitingCommits = 0;
  std::size_t commitGroup = 0;

  auto finish = [&] {  // under the lock
    while (finished < total && slots[finished].settled) {
      const std::size_t i = finished++;
      const bool last = finished == total || (stop && finished > stopAt);
      tasks.finish(i, last);
      if (last && stop) break;
    }
  };

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (waitingCommits > 0) {
        while (toCommit[commitGroup].empty()) commitGroup = (commitGroup + 1) % groupCount;
        const std::size_t i = toCommit[commitGroup].front();
        toCommit[commitGroup].pop_front();
        --waitingCommits;
        commitGroup = (commitGroup + 1) % groupCount;
        ++busy;
        lock.unlock();
        tasks.commit(i);
        lock.lock();
        --busy;
        slots[i].settled = true;
        finish();
        if (busy == 0) wake.notify_all();
        continue;
      }
      // Nothing after a failure is committed, so nothing after it is started.
      while (next < total && order[next] > firstFailure) ++next;
      if (!stop && next < total) {
        const std::size_t i = order[next++];
        ++busy;
        lock.unlock();
        const Worked result = tasks.work(i);
        lock.lock();
        --busy;
        slots[i].worked = true;
        slots[i].result = result;
        slots[i].settled = result == Worked::Failed;
        if (slots[i].settled && !keepGoing) firstFailure = std::min(firstFailure, i);
        const std::size_t before = waitingCommits;
        while (!stop && prefix < total && slots[prefix].worked) {
          Slot& slot = slots[prefix];
          if (slot.result == Worked::ToCommit) {
            toCommit[run.groupOf[prefix]].push_back(prefix);
            ++waitingCommits;
          } else if (slot.result == Worked::Done) {
            slot.settled = true;
          } else if (!keepGoing) {
            stop = true;
            stopAt = prefix;
          }
          ++prefix;
        }
        finish();
        if (waitingCommits > before || busy == 0) wake.notify_all();
        continue;
      }
      // Nothing to start or to commit now: done when no other thread is at work either, else
      // whatever that work hands on may be for this thread.
      if (busy == 0) return;
      wake.wait(lock);
    }
  };

  // All threads are made before any starts: making one changes the process's memory map, which
  // waits for the page faults of the threads already at work, and took up to 20 ms for 14.
  StartGate start(static_cast<std::ptrdiff_t>(threads));
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      pool.emplace_back([&] {
        start.arrive_and_wait();
        worker();
      });
    } catch (const std::system_error&) {
      start.count_down(static_cast<std::ptrdiff_t>(threads - i));  // the threads made do the work
      break;
    }
  }
  start.arrive_and_wait();
  worker();
  for (auto& thread : pool) thread.join();
  return finished;
}

}  // namespace quarlin::cli
