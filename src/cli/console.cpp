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
#else
  std::signal(SIGINT, [](int signal) { caughtSignal = signal; });
  std::signal(SIGTERM, [](int signal) { caughtSignal = signal; });
#endif
}

bool interrupted() {
  return caughtSignal != 0;
}

int interruptSignal() {
  return static_cast<int>(caughtSignal);
}

}  // namespace kwel
