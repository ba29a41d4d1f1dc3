// Work on one large form spread over threads. A conversion takes several threads only for a
// form of at least ParallelThreshold() bytes: below it the threads cost more than they save, and
// a batch of many forms has its cores busy with forms already.
#pragma once

#include <cstddef>
#include <functional>

namespace quarlin {

// The size of form file from which a conversion that may take threads takes them (4 MB unless
// set; the tests set 0, so that the threaded path runs on small forms too).
std::size_t ParallelThreshold();
void SetParallelThreshold(std::size_t bytes);

// The threads a conversion of `bytes` takes when it may take `allowed`: 1 below the threshold.
unsigned ThreadsForForm(std::size_t bytes, unsigned allowed);

// Runs job(0) to job(count - 1), job(0) on the calling thread and the others on threads kept for
// such runs (or of their own, while another run has those), and returns once all have ended. The
// jobs may run at once, in any order, so none may wait for another; a job must not throw.
void RunJobs(unsigned count, const std::function<void(unsigned)>& job);

// Pieces [begin, end) of a range of `size` cut into `count` nearly equal ones.
inline std::size_t PieceStart(std::size_t size, unsigned count, unsigned piece) {
  return size / count * piece + size % count * piece / count;
}

}  // namespace quarlin
