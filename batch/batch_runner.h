// Pieces of work spread over threads and finished in their order, whatever the threads.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace quarlin::cli {

// What doing a piece came to.
enum class Worked {
  Failed,
  Done,      // nothing left to do but finish it
  ToCommit,  // its result is to be made final once every piece before it is done
};

struct PieceTasks {
  // Does piece `i`; on any thread, several at once.
  std::function<Worked(std::size_t i)> work;
  // Makes piece `i`'s result final, once every piece before it has been done without failing;
  // on any thread, several at once. A commit that fails is the piece's own affair: it neither
  // stops the run nor keeps the pieces after it from being committed.
  std::function<void(std::size_t i)> commit;
  // Called for each piece in their order, once it has failed, is done or was committed; one at
  // a time. `last` when no piece is finished after it.
  std::function<void(std::size_t i, bool last)> finish;
};

struct PieceRun {
  // The group of each piece (the folder its result goes to), one number a group; the number of
  // pieces is its size. Threads take the groups' pieces in turn, a piece of the first group,
  // then of the second..., and commit them a group each in turn, since threads that write into
  // one folder at the same time wait for each other in the file system.
  std::vector<std::size_t> groupOf;
  // At least 1, at most one a piece; when no more threads can be made, those made do the work.
  std::size_t threads = 1;
  // Without it, the first piece in order that fails stops the run: nothing after it is
  // committed or finished, and nothing after it is started once that failure is known.
  bool keepGoing = false;
};

// Runs every piece; returns how many were finished: all of them, or with a failure that stopped
// the run, those up to and including it. The calling thread is one of the threads.
std::size_t RunPieces(const PieceRun& run, const PieceTasks& tasks);

}  // namespace quarlin::cli
