#include "support/parallel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quarlin {

namespace {
std::atomic<std::size_t> threshold{std::size_t{4} << 20};

// Threads kept between the runs of jobs: a large form's conversion runs a dozen of them one
// after another, and starting a dozen threads for each costs more than some of the jobs. A
// thread waits for the next run once the jobs of this one are taken, and the caller takes jobs
// too, so every job is done however many threads could be started. One run at a time uses the
// threads; a run that finds them in use starts threads of its own.
class Workers {
 public:
  // Runs job(0) here and the others on the kept threads; false when another run has them.
  bool Run(unsigned count, const std::function<void(unsigned)>& job) {
    std::unique_lock<std::mutex> run(running_, std::try_to_lock);
    if (!run.owns_lock()) return false;
    Start(count - 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      count_ = count;
      next_ = 1;
      unfinished_ = count - 1;
      ++generation_;
    }
    wake_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < count_) Take(lock);
    done_.wait(lock, [&] { return unfinished_ == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  // Starts threads until there are `wanted`, as many as the system gives, each waiting for the
  // run about to begin.
  void Start(unsigned wanted) {
    while (started_ < wanted) {
      try {
        std::thread([this, seen = generation_] { Serve(seen); }).detach();
      } catch (...) {
        return;
      }
      ++started_;
    }
  }

  // Does the next job of the run; called and returns with the lock held.
  void Take(std::unique_lock<std::mutex>& lock) {
    const unsigned k = next_++;
    const std::function<void(unsigned)>& job = *job_;
    lock.unlock();
    job(k);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_one();
  }

  void Serve(std::uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      while (job_ != nullptr && next_ < count_) Take(lock);
    }
  }

  std::mutex running_;  // held by the run that has the threads
  unsigned started_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned count_ = 0, next_ = 0, unfinished_ = 0;
  std::uint64_t generation_ = 0;
};

// Never destroyed: its threads wait on it until the program ends.
Workers& KeptWorkers() {
  static Workers* const workers = new Workers;
  return *workers;
}
}  // namespace

std::size_t ParallelThreshold() { return threshold.load(std::memory_order_relaxed); }

void SetParallelThreshold(std::size_t bytes) { threshold.store(bytes, std::memory_order_relaxed); }

unsigned ThreadsForForm(std::size_t bytes, unsigned allowed) {
  return bytes >= ParallelThreshold() && allowed > 1 ? allowed : 1;
}

void RunJobs(unsigned count, const std::function<void(unsigned)>& job) {
  if (count == 0) return;
  if (count == 1) return job(0);
  if (KeptWorkers().Run(count, job)) return;
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads.emplace_back(job, k);
    } catch (...) {
      job(k);  // no thread to be had: the job runs here
    }
  }
  job(0);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace quarlin
