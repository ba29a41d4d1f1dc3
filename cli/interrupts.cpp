#include "cli/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "files/temporary_files.h"

namespace quarlin::cli {

namespace {

// Every signal whose default ends the program, but those that tell of a fault in it (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP), after which nothing can be trusted to run.
struct Stop {
  int signal;
  const char* name;
};
constexpr Stop kStops[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},   {SIGPIPE, "SIGPIPE"},
                           {SIGQUIT, "SIGQUIT"}, {SIGXCPU, "SIGXCPU"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
                           {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}};

pthread_t waiter;

// Set once a stop has been passed on to the waiting thread.
std::atomic<bool> stopping{false};

// SIGPIPE is raised in the thread whose write met a pipe that nobody reads any more, and only
// that thread can take it: it is passed on to the thread that waits for the stops.
void PassOn(int signal) {
  stopping.store(true);
  ::pthread_kill(waiter, signal);
}

// The thread that met the closed pipe goes on, and may come to the end of the program (the last
// line written, main returns 0) while the waiting thread still removes the files: it waits there
// for the waiting thread to end the program with the stop's own exit code. What the standard
// streams still hold is written first, as it may meet the closed pipe too.
void AwaitStopAtExit() {
  std::cout.flush();
  std::cerr.flush();
  if (!stopping.load()) return;
  for (;;) ::pause();
}

}  // namespace

void HandleInterrupts() {
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  for (const Stop& stop : kStops) sigaddset(&stops, stop.signal);
  // Every thread made from here on keeps them blocked too, so that only the waiting one takes them.
  if (::pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) return;
  std::thread thread([stops] {
    int signal = 0;
    while (::sigwait(&stops, &signal) != 0) {
    }
    RemoveAllTemporaryFilesForExit();
    // A reader that went away (`quarlin ... | head`) is the end it looks for, not news; any other
    // stop is told, the progress bar's line cleared first on a terminal.
    if (signal != SIGPIPE) {
      const char* name = "a signal";
      for (const Stop& stop : kStops)
        if (stop.signal == signal) name = stop.name;
      char message[128] = "";
      if (::isatty(STDERR_FILENO)) std::strcat(message, "\r\x1b[K");
      std::strcat(message, "quarlin: stopped by ");
      std::strcat(message, name);
      std::strcat(message, "; no half-written file is left behind\n");
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
    }
    ::_exit(128 + signal);
  });
  waiter = thread.native_handle();
  thread.detach();
  std::atexit(AwaitStopAtExit);
  // Whatever call the signal meets in the thread goes on as if nothing happened: the waiting
  // thread ends the program.
  struct sigaction passOn {};
  passOn.sa_handler = PassOn;
  passOn.sa_flags = SA_RESTART;
  sigemptyset(&passOn.sa_mask);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  if (::sigaction(SIGPIPE, &passOn, nullptr) == 0) ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace quarlin::cli
