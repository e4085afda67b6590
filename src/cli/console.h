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
// "kwel-decode: text" on standard error. Both take one line, which may hold
// text from outside: its control characters are shown as '?'.
void printError(const QString& text);
// The text alone on standard error, a line of its own.
void printNote(const QString& text);
// printError and the hint to --help; returns kExitUsage.
int usageError(const QString& text);

// SIGINT and SIGTERM set a flag that the load, the live session and the
// writers read: a signal can only reach the program through such a flag.
// Also lets through signals held back when the program started, and takes
// over the one that handInterruptsOn() handed to this program.
void catchInterrupts();
// Just before an exec: SIGINT and SIGTERM back to what a new program expects
// (not blocked, their default action), so that a program that runs others
// (a wrapper) and those it runs can be interrupted. A signal that came
// before is handed on to the new kwel-decode, through the environment, even
// across such a wrapper; one that comes from now on ends this process.
// catchInterrupts() undoes it when the exec failed.
void handInterruptsOn();
bool interrupted();
// The signal that interrupted the run, 0 before one came.
int interruptSignal();

}  // namespace kwel
