// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of a run, planned from its options.
#include "cli/output_plan.h"

#include <filesystem>
#include <system_error>

#include <QDir>

#include "cli/console.h"
#include "model/configuration.h"
#include "model/export_file.h"
#include "model/file_identity.h"
#include "model/file_names.h"

namespace kwel {
namespace {

FileIdentity identityOf(const QString& path) {
  // Standard output's descriptor: 1 on every system.
  return path == kStandardOutput ? FileIdentity::ofDescriptor(1) : FileIdentity::of(path);
}

QString shownOutput(const QString& path) {
  return path == kStandardOutput ? QStringLiteral("standard output")
                                 : QDir::toNativeSeparators(path);
}

}  // namespace

std::optional<QString> csvOutput(const Options& options) {
  if (options.csvPath) return options.csvPath;
  if (options.live) {
    if (options.messages || options.checkLimits || options.outlets.influxUrl) return std::nullopt;
    return kStandardOutput;
  }
  if (options.tlmPath || options.messages || options.checkLimits || options.outlets.any())
    return std::nullopt;
  return exportPath(options.captures.back(), QStringLiteral(".csv"));
}

QList<NamedOutput> plannedOutputs(const Options& options) {
  if (options.orbit.passes) return {{QStringLiteral("--passes"), kStandardOutput}};
  QList<NamedOutput> outputs;
  if (const std::optional<QString> csv = csvOutput(options))
    outputs.append({QStringLiteral("--csv"), *csv});
  if (options.tlmPath) outputs.append({QStringLiteral("--tlm"), *options.tlmPath});
  if (options.messages) outputs.append({QStringLiteral("--messages"), kStandardOutput});
  if (options.checkLimits) outputs.append({QStringLiteral("--check-limits"), kStandardOutput});
  if (options.outlets.pcapPath)
    outputs.append({QStringLiteral("--pcap"), *options.outlets.pcapPath});
  if (options.outlets.influxPath)
    outputs.append({QStringLiteral("--influx"), *options.outlets.influxPath});
  if (options.outlets.tablePath)
    outputs.append({QStringLiteral("--table"), *options.outlets.tablePath});
  if (options.savePath) outputs.append({QStringLiteral("--save"), *options.savePath});
  return outputs;
}

QList<ReadFile> readFiles(const Options& options) {
  QList<ReadFile> files;
  for (const QString& capture : options.captures)
    files.append({QStringLiteral("a capture"), capture});
  if (options.orbit.elementPath)
    files.append({QStringLiteral("the element file"), *options.orbit.elementPath});
  if (options.checkLimits)
    files.append(
        {QStringLiteral("the limits file"), options.limitsPath.value_or(defaultLimitsPath())});
  return files;
}

std::optional<QString> outputClash(const QList<NamedOutput>& outputs,
                                   const QList<ReadFile>& inputs) {
  QStringList onStandardOutput;
  for (const NamedOutput& output : outputs)
    if (output.path == kStandardOutput) onStandardOutput.append(output.option);
  if (onStandardOutput.size() > 1)
    return QStringLiteral("only one output can go to standard output, not %1")
        .arg(onStandardOutput.join(QStringLiteral(" and ")));
  QList<FileIdentity> identities;
  for (const NamedOutput& output : outputs) identities.append(identityOf(output.path));
  for (qsizetype i = 0; i < outputs.size(); ++i) {
    for (qsizetype j = i + 1; j < outputs.size(); ++j) {
      if (identities[i].isSameFileAs(identities[j])) {
        const QString& file =
            outputs[i].path == kStandardOutput ? outputs[j].path : outputs[i].path;
        return QStringLiteral("%1 and %2 would both write %3")
            .arg(outputs[i].option, outputs[j].option, shownOutput(file));
      }
    }
    if (std::optional<QString> overInput =
            outputOverReadFile(shownOutput(outputs[i].path), identities[i], inputs))
      return overInput;
  }
  return std::nullopt;
}

bool isNonEmptyFile(const QString& path) {
  std::error_code error;
  const std::filesystem::path file = toFilesystemPath(path);
  return std::filesystem::is_regular_file(file, error) &&
         std::filesystem::file_size(file, error) > 0;
}

}  // namespace kwel
