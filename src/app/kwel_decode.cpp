// kwel-decode: the viewer's decoding and exports without a window. Decodes
// capture files as one load and writes the CSV of all beacons, the TLM table
// of one of them, or the satellite's text messages.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#ifndef _WIN32
#include <signal.h>
#endif

#include "kwel/version.h"
#include "model/csv_export.h"
#include "model/display_formats.h"
#include "model/export_file.h"
#include "model/file_names.h"
#include "model/load_session.h"
#include "model/parameter_panel.h"
#include "model/tlm_export.h"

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

// Prints each text message as it is decoded, so that a long capture costs
// no memory for them; a failed write is remembered and said once at the end.
// Set by SIGINT/SIGTERM: the load stops at the next frame or block and
// nothing is written. A signal can only reach the program through such a
// flag.
volatile std::sig_atomic_t interruptSignal = 0;

bool interrupted() {
  return interruptSignal != 0;
}

void catchInterrupts() {
#ifndef _WIN32
  struct sigaction action {};
  action.sa_handler = [](int signal) { interruptSignal = signal; };
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, so that a read waiting on a pipe returns at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#else
  std::signal(SIGINT, [](int signal) { interruptSignal = signal; });
  std::signal(SIGTERM, [](int signal) { interruptSignal = signal; });
#endif
}

class MessagePrinter : public DecodeListener {
 public:
  explicit MessagePrinter(bool print) : print_(print) {}
  void onTextMessage(std::string_view text) override {
    if (!print_ || failed_) return;
    QByteArray line =
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    line += '\n';
    errno = 0;
    if (std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout) !=
        static_cast<std::size_t>(line.size())) {
      failed_ = true;
      error_ = errno != 0 ? errno : EIO;
    }
  }
  bool onFrameDone() override { return !interrupted(); }
  // Once a block: messages reach a reader of a pipe while the capture is
  // still coming, at the cost of one write per block at most.
  bool onBlockDone() override {
    errno = 0;
    if (print_ && !failed_ && std::fflush(stdout) != 0) {
      failed_ = true;
      error_ = errno != 0 ? errno : EIO;
    }
    return !interrupted();
  }
  // True when every message reached standard output.
  bool finish() {
    if (!print_) return true;
    errno = 0;
    if (!failed_ && std::fflush(stdout) != 0) {
      failed_ = true;
      error_ = errno != 0 ? errno : EIO;
    }
    if (failed_)
      printError(QStringLiteral("standard output could not be written: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(error_))));
    return !failed_;
  }

 private:
  bool print_;
  bool failed_ = false;
  int error_ = 0;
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
std::variant<Options, int> parseArguments(const QCoreApplication& app,
                                          const QStringList& arguments) {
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

  if (!parser.parse(arguments)) return usageError(parser.errorText());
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

// An output path that names one of the captures would destroy what is read.
std::optional<QString> outputThatIsAnInput(const QStringList& outputs,
                                           const QStringList& captures) {
  for (const QString& output : outputs) {
    for (const QString& capture : captures) {
      std::error_code error;
      if (std::filesystem::equivalent(toFilesystemPath(output), toFilesystemPath(capture), error))
        return output;
    }
  }
  return std::nullopt;
}

int run(const QCoreApplication& app, const QStringList& arguments) {
  const std::variant<Options, int> parsed = parseArguments(app, arguments);
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  const Options& options = std::get<Options>(parsed);

  const bool anyOutput = options.csvPath || options.tlmPath || options.messages;
  const QString csvPath =
      options.csvPath.value_or(exportPath(options.captures.back(), QStringLiteral(".csv")));
  const bool writeCsv = options.csvPath || !anyOutput;
  QStringList outputFiles;
  if (writeCsv && csvPath != kStandardOutput) outputFiles.append(csvPath);
  if (options.tlmPath && *options.tlmPath != kStandardOutput) outputFiles.append(*options.tlmPath);
  if (const std::optional<QString> clash = outputThatIsAnInput(outputFiles, options.captures))
    return usageError(QStringLiteral("the output %1 is also a capture to read")
                          .arg(QDir::toNativeSeparators(*clash)));

  int exitCode = kExitOk;
  LoadSession session;
  session.replaceSelection(options.captures);
  MessagePrinter printer(options.messages);
  const LoadOutcome& outcome = session.load(printer);
  const RecordStore& store = session.store();
  if (!outcome.unreadable.isEmpty()) exitCode = kExitFailure;
  const bool messagesPrinted = printer.finish();
  if (interrupted()) {
    printError(QStringLiteral("interrupted; nothing was written"));
    return 128 + static_cast<int>(interruptSignal);
  }
  if (!messagesPrinted) exitCode = kExitFailure;
  // Plain numbers: the tool's messages are read by scripts too.
  for (const QString& problem : session.problemTexts(QLocale::c())) printError(problem);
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

  // A file made from nothing would only replace a good one.
  const auto mayWrite = [&](const QString& path, bool besideLastCapture) {
    if (path == kStandardOutput) return true;
    if (outcome.filesRead == 0 || (besideLastCapture && !outcome.lastFileRead)) {
      printError(QStringLiteral("%1 was not written: %2")
                     .arg(QDir::toNativeSeparators(path),
                          outcome.filesRead == 0
                              ? QStringLiteral("no capture could be read")
                              : QStringLiteral("its capture could not be read")));
      return false;
    }
    return true;
  };
  if (writeCsv && mayWrite(csvPath, !options.csvPath) &&
      !writeOutput(csvPath, csvText(panelNames(panel), store, decimalSeparator(panel.locale()))))
    exitCode = kExitFailure;
  if (options.tlmPath && mayWrite(*options.tlmPath, false)) {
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
  // From argv, not app.arguments(): file names keep bytes that are not UTF-8.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(kwel::decodeFileName(QByteArray(argv[i])));
  kwel::catchInterrupts();
  return kwel::run(app, arguments);
}
