// How the command line ends when it is told to stop.
#pragma once

namespace quarlin::cli {

// From now on every signal that would end the program (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF) ends it with exit code 128 +
// the signal's number, after the files being written beside their targets are removed, so that
// nothing half-written is left; a file-size limit (SIGXFSZ) makes the write fail with its error
// instead of ending the program. Called once, before any other thread is started: the signals
// are taken by a thread of their own.
void HandleInterrupts();

}  // namespace quarlin::cli
