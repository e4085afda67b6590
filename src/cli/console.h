// SPDX-License-Identifier: GPL-3.0-or-later
// What kwel-decode says to people: its exit codes, its messages on standard
// error, and Ctrl+C, which every stage of a run listens for.
#pragma once

#include <cstdio>

#include <QString>

namespace kwel {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// --check-limits: the worst value checked was beyond a yellow or a red limit.
inline constexpr int kExitYellow = 3;
inline constexpr int kExitRed = 4;

// The path that names standard output on the command line.
inline const QString kStandardOutput = QStringLiteral("-");

void printTo(std::FILE* stream, const QString& text);
// "kwel-decode: text" on standard error.
void printError(const QString& text);
// printError and the hint to --help; returns kExitUsage.
int usageError(const QString& text);

// SIGINT and SIGTERM set a flag that the load, the live session and the
// writers read: a signal can only reach the program through such a flag.
// Also lets through signals that holdInterrupts() held back.
void catchInterrupts();
// Holds SIGINT and SIGTERM back, one already caught included, until the next
// catchInterrupts(): before an exec, so that they wait for the new
// program's handlers. releaseInterrupts() undoes it when the exec failed.
void holdInterrupts();
void releaseInterrupts();
bool interrupted();
// The signal that interrupted the run, 0 before one came.
int interruptSignal();

}  // namespace kwel
