// kwel-decode: the viewer's decoding and exports without a window. Decodes
// capture files as one load and writes the CSV of all beacons, the TLM table
// of one of them, or the satellite's text messages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "capture_reader.h"
#include "csv_export.h"
#include "display_formats.h"
#include "export_file.h"
#include "file_selection.h"
#include "kwel/version.h"
#include "parameter_panel.h"
#include "tlm_export.h"

namespace kwel {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const QString kStandardOutput = QStringLiteral("-");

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

class MessageCollector : public DecodeListener {
 public:
  explicit MessageCollector(bool collect) : collect_(collect) {}
  void onTextMessage(std::string_view text) override {
    if (collect_) messages_.emplace_back(text);
  }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  bool collect_;
  std::vector<std::string> messages_;
};

// Flushed here, so that a full disk or a closed pipe is noticed and said.
bool writeStandardOutput(const QByteArray& bytes) {
  errno = 0;
  const bool ok = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                              stdout) == static_cast<std::size_t>(bytes.size()) &&
                  std::fflush(stdout) == 0;
  if (!ok)
    printError(QStringLiteral("standard output could not be written: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
  return ok;
}

// Writes an export to a file (reporting its status) or to standard output.
bool writeOutput(const QString& path, const QByteArray& bytes) {
  if (path == kStandardOutput) return writeStandardOutput(bytes);
  const ExportResult result = writeExportFile(path, bytes);
  if (result.ok) {
    printTo(stderr, result.status + u'\n');
  } else {
    printError(result.status);
  }
  return result.ok;
}

struct Options {
  QStringList captures;
  std::optional<QString> csvPath;
  std::optional<QString> tlmPath;
  int record = 1;
  bool messages = false;
};

// Either the options, or the exit code when there is nothing more to do.
std::variant<Options, int> parseArguments(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Decodes KWEL telemetry from capture files (.kss) as one load. Without an output option\n"
      "it writes the CSV of all beacons beside the last capture, as the viewer does."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption csv(
      QStringLiteral("csv"),
      QStringLiteral("Write the CSV of all beacons to PATH (- for standard output)."),
      QStringLiteral("PATH"));
  const QCommandLineOption messages(
      QStringLiteral("messages"),
      QStringLiteral("Print the satellite's text messages, one a line."));
  const QCommandLineOption tlm(
      QStringLiteral("tlm"),
      QStringLiteral("Write the TLM table of one beacon to PATH (- for standard output)."),
      QStringLiteral("PATH"));
  const QCommandLineOption record(
      QStringLiteral("record"), QStringLiteral("The beacon for --tlm, counted from 1 (default 1)."),
      QStringLiteral("N"));
  parser.addOptions({csv, messages, tlm, record});
  parser.addPositionalArgument(QStringLiteral("CAPTURE"),
                               QStringLiteral("Capture files, decoded in the order given."),
                               QStringLiteral("CAPTURE..."));

  if (!parser.parse(app.arguments())) return usageError(parser.errorText());
  if (parser.isSet(help)) {
    printTo(stdout, parser.helpText());
    return kExitOk;
  }
  if (parser.isSet(version)) {
    printTo(stdout, app.applicationName() + u' ' + app.applicationVersion() + u'\n');
    return kExitOk;
  }

  Options options;
  options.captures = parser.positionalArguments();
  if (options.captures.isEmpty()) return usageError(QStringLiteral("no capture file given"));
  if (parser.isSet(csv)) options.csvPath = parser.value(csv);
  if (parser.isSet(tlm)) options.tlmPath = parser.value(tlm);
  options.messages = parser.isSet(messages);
  if (parser.isSet(record)) {
    if (!options.tlmPath) return usageError(QStringLiteral("--record goes with --tlm"));
    bool ok = false;
    options.record = parser.value(record).toInt(&ok);
    if (!ok || options.record < 1)
      return usageError(QStringLiteral("--record needs a beacon number from 1 on, not '%1'")
                            .arg(parser.value(record)));
  }
  return options;
}

int run(const QCoreApplication& app) {
  const std::variant<Options, int> parsed = parseArguments(app);
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  const Options& options = std::get<Options>(parsed);

  int exitCode = kExitOk;
  RecordStore store;
  MessageCollector collector(options.messages);
  CaptureLoad load(store, collector);
  for (const QString& capture : options.captures) {
    const FileReadResult result = load.decodeCaptureFile(toFilesystemPath(capture));
    if (!result.ok) {
      printError(QStringLiteral("%1 could not be read: %2")
                     .arg(capture, QString::fromLocal8Bit(result.error)));
      exitCode = kExitFailure;
    }
  }
  if (store.droppedCount() > 0) {
    printError(QStringLiteral("the load holds at most %1 beacons; %2 more were left out")
                   .arg(RecordStore::kCapacity)
                   .arg(store.droppedCount()));
  }
  if (options.tlmPath && options.record > store.recordCount()) {
    const QString missing = QStringLiteral("beacon %1 is not in this load, which has %2")
                                .arg(options.record)
                                .arg(store.recordCount());
    // An unreadable capture is the cause then, not the arguments.
    if (exitCode == kExitFailure) {
      printError(missing);
      return kExitFailure;
    }
    return usageError(missing);
  }

  // Names, units and texts come from a panel, exactly as the window shows them.
  ParameterPanel panel;
  panel.resetParameterPanel();

  if (options.messages) {
    QString lines;
    for (const std::string& message : collector.messages()) {
      lines += QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size()));
      lines += u'\n';
    }
    if (!writeStandardOutput(lines.toLocal8Bit())) exitCode = kExitFailure;
  }
  const bool anyOutput = options.csvPath || options.tlmPath || options.messages;
  if (options.csvPath || !anyOutput) {
    const QString path =
        options.csvPath.value_or(exportPath(options.captures.back(), QStringLiteral(".csv")));
    if (!writeOutput(path, csvText(panelNames(panel), store, decimalSeparator(panel.locale()))))
      exitCode = kExitFailure;
  }
  if (options.tlmPath) {
    panel.showRecord(store, options.record);
    if (!writeOutput(*options.tlmPath, tlmText(tlmRows(panel)))) exitCode = kExitFailure;
  }
  return exitCode;
}

}  // namespace
}  // namespace kwel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kwel-decode"));
  QCoreApplication::setApplicationVersion(QLatin1StringView(kwel::build::kVersion));
  return kwel::run(app);
}
