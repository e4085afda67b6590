// SPDX-License-Identifier: GPL-3.0-or-later
// Messages on standard error and the signal flag.
#include "cli/console.h"

#include <csignal>

#include <QByteArray>
#include <QCoreApplication>

#ifndef _WIN32
#include <signal.h>
#endif

namespace kwel {
namespace {

// Set by SIGINT/SIGTERM: the load stops at the next frame or block and
// nothing is written.
volatile std::sig_atomic_t caughtSignal = 0;

#ifndef _WIN32
sigset_t interruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}
#endif

}  // namespace

void printTo(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void printError(const QString& text) {
  printTo(stderr, QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), text));
}

int usageError(const QString& text) {
  printError(text);
  printTo(stderr, QStringLiteral("Try '%1 --help' for more information.\n")
                      .arg(QCoreApplication::applicationName()));
  return kExitUsage;
}

void catchInterrupts() {
#ifndef _WIN32
  struct sigaction action {};
  action.sa_handler = [](int signal) { caughtSignal = signal; };
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, so that a read waiting on a pipe returns at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  releaseInterrupts();
#else
  std::signal(SIGINT, [](int signal) { caughtSignal = signal; });
  std::signal(SIGTERM, [](int signal) { caughtSignal = signal; });
#endif
}

void holdInterrupts() {
#ifndef _WIN32
  const sigset_t signals = interruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Caught before it was held: sent again to this thread, the one that
  // execs, it waits with the others.
  if (caughtSignal != 0) raise(caughtSignal);
#endif
}

void releaseInterrupts() {
#ifndef _WIN32
  const sigset_t signals = interruptSignals();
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
