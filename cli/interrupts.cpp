#include "cli/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "files/temporary_files.h"

namespace quarlin::cli {

void HandleInterrupts() {
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  // Every thread made from here on keeps them blocked too, so that only the waiting one takes them.
  if (::pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) return;
  std::thread([stops] {
    int signal = 0;
    while (::sigwait(&stops, &signal) != 0) {
    }
    RemoveAllTemporaryFilesForExit();
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    // On a terminal the progress bar's line is cleared first.
    char message[128] = "";
    if (::isatty(STDERR_FILENO)) std::strcat(message, "\r\x1b[K");
    std::strcat(message, "quarlin: stopped by ");
    std::strcat(message, name);
    std::strcat(message, "; no half-written file is left behind\n");
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
    ::_exit(128 + signal);
  }).detach();
}

}  // namespace quarlin::cli
