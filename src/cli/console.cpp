// SPDX-License-Identifier: GPL-3.0-or-later
// Messages on standard error and the signal flag.
#include "cli/console.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QCoreApplication>

#include "model/control_characters.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace kwel {
namespace {

// Set by SIGINT/SIGTERM: the load stops at the next frame or block and
// nothing is written.
volatile std::sig_atomic_t caughtSignal = 0;

// The signal a program that handed its run on had caught, for the program it
// handed it to.
constexpr const char* kHandedInterrupt = "KWEL_HANDED_INTERRUPT";

#ifndef _WIN32
sigset_t interruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

void setInterruptAction(void (*action)(int)) {
  struct sigaction handling {};
  handling.sa_handler = action;
  sigemptyset(&handling.sa_mask);
  // Without SA_RESTART, so that a read waiting on a pipe returns at once.
  handling.sa_flags = 0;
  sigaction(SIGINT, &handling, nullptr);
  sigaction(SIGTERM, &handling, nullptr);
}

// The interrupt a program that handed its run on had caught, taken out of
// the environment so that no program started later sees it.
int handedInterrupt() {
  const char* handed = std::getenv(kHandedInterrupt);
  if (handed == nullptr) return 0;
  const std::string text = handed;
  unsetenv(kHandedInterrupt);
  if (text == std::to_string(SIGINT)) return SIGINT;
  if (text == std::to_string(SIGTERM)) return SIGTERM;
  return 0;
}
#endif

}  // namespace

void printTo(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void printError(const QString& text) {
  printNote(QStringLiteral("%1: %2").arg(QCoreApplication::applicationName(), text));
}

void printNote(const QString& text) {
  printTo(stderr, shownText(text) + u'\n');
}

int usageError(const QString& text) {
  printError(text);
  printTo(stderr, QStringLiteral("Try '%1 --help' for more information.\n")
                      .arg(QCoreApplication::applicationName()));
  return kExitUsage;
}

void catchInterrupts() {
#ifndef _WIN32
  setInterruptAction([](int signal) { caughtSignal = signal; });
  if (const int handed = handedInterrupt(); handed != 0 && caughtSignal == 0) caughtSignal = handed;
  const sigset_t signals = interruptSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
#else
  std::signal(SIGINT, [](int signal) { caughtSignal = signal; });
  std::signal(SIGTERM, [](int signal) { caughtSignal = signal; });
#endif
}

void handInterruptsOn() {
#ifndef _WIN32
  const sigset_t signals = interruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // From here no handler runs: a signal waits, and ends the process once
  // let through.
  setInterruptAction(SIG_DFL);
  int handed = caughtSignal;
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  const bool intPending = sigismember(&pending, SIGINT) == 1;
  const bool termPending = sigismember(&pending, SIGTERM) == 1;
  if (handed == 0 && (intPending || termPending)) handed = intPending ? SIGINT : SIGTERM;
  if (intPending || termPending) {
    // Ignoring a pending signal discards it: it is handed on instead.
    setInterruptAction(SIG_IGN);
    setInterruptAction(SIG_DFL);
  }
  caughtSignal = handed;
  if (handed != 0) setenv(kHandedInterrupt, std::to_string(handed).c_str(), 1);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
#endif
}

bool interrupted() {
  return caughtSignal != 0;
}

int interruptSignal() {
  return static_cast<int>(caughtSignal);
}

}  // namespace kwel
