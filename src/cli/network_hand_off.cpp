// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off by exec: the same process and arguments, so a caller's pid,
// its signals and the exit code all reach kwel-decode-network unchanged.
#include "cli/network_hand_off.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include "cli/console.h"
#include "model/file_names.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kwel {
namespace {

// The program's name, and where it is installed from kwel-decode's folder.
constexpr const char* kProgram = "kwel-decode-network";
constexpr const char* kInstalledFromBin = KWEL_NETWORK_PROGRAM_FROM_BIN;

// The installed program if there is one, else the one beside this program
// in a build tree; the installed one's path when neither exists.
std::filesystem::path networkProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = encodeFileName(QCoreApplication::applicationFilePath()).toStdString();
  const std::filesystem::path folder = self.parent_path();
  const std::filesystem::path installed = (folder / kInstalledFromBin).lexically_normal();
  if (std::filesystem::exists(installed, error)) return installed;
  const std::filesystem::path sibling = folder / kProgram;
  if (std::filesystem::exists(sibling, error)) return sibling;
  return installed;
}

}  // namespace

int handOffToNetworkProgram(char* const* argv) {
  const std::filesystem::path program = networkProgram();
  int error = ENOSYS;
#ifndef _WIN32
  handInterruptsOn();
  execv(program.c_str(), argv);
  error = errno;
  catchInterrupts();
#else
  static_cast<void>(argv);
#endif
  printError(QStringLiteral("%1, which reads live sources and sends to InfluxDB, could not be "
                            "started: %2")
                 .arg(QDir::toNativeSeparators(
                          decodeFileName(QByteArray::fromStdString(program.string()))),
                      QString::fromLocal8Bit(std::strerror(error))));
  return kExitFailure;
}

}  // namespace kwel
