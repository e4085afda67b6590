// kwel-decode: the viewer's decoding and exports without a window. Decodes
// capture files as one load and writes the CSV of all beacons, the TLM table
// of one of them, or the satellite's text messages; or reads a live source
// (a TNC over TCP or a serial line) and writes each beacon and message as it
// arrives.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#ifndef _WIN32
#include <signal.h>
#endif

#include "kwel/version.h"
#include "model/csv_export.h"
#include "model/display_formats.h"
#include "model/export_file.h"
#include "model/file_identity.h"
#include "model/file_names.h"
#include "model/line_protocol.h"
#include "model/load_session.h"
#include "model/message_log.h"
#include "model/parameter_panel.h"
#include "model/pcap_export.h"
#include "model/table_export.h"
#include "model/tlm_export.h"
#include "sinks/influx_sender.h"
#include "sinks/url_secrets.h"
#include "sources/capture_recording.h"
#include "sources/live_session.h"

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

class PcapOutput;

class MessagePrinter : public DecodeListener {
 public:
  explicit MessagePrinter(bool print) : print_(print) {}
  // Every radio frame goes there too, when one is given.
  void recordFramesInto(PcapOutput* pcap) { pcap_ = pcap; }
  void onRadioFrame(const FrameBuffer& frame, std::string_view stampText) override;
  void onTextMessage(std::string_view text, std::string_view stampText) override {
    if (!print_ || failed_) return;
    const QByteArray line = messageLine(stampText, text);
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
  PcapOutput* pcap_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

// Flushed here, so that a full disk or a closed pipe is noticed and said.
bool writeStandardOutput(const QByteArray& bytes) {
  errno = 0;
  const bool ok = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                              stdout) == static_cast<std::size_t>(bytes.size()) &&
                  std::fflush(stdout) == 0;
  if (!ok && !interrupted())
    printError(QStringLiteral("standard output could not be written: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
  return ok;
}

// Says how a file's write went; an interrupted one is said at the end.
bool reportWrite(const ExportResult& result) {
  if (result.ok) {
    printTo(stderr, result.status + u'\n');
  } else if (!interrupted()) {
    printError(result.status);
  }
  return result.ok;
}

// Writes an export to a file (reporting its status) or to standard output.
// Ctrl+C ends a wait for a FIFO's reader.
bool writeOutput(const QString& path, const QByteArray& bytes) {
  if (path == kStandardOutput) return writeStandardOutput(bytes);
  return reportWrite(writeExportFile(path, bytes, {{}, interrupted}));
}

// The pcap, written as the frames are decoded so that a capture of any size
// takes little memory: into a temporary file that replaces its file only
// when the run ends well, or to standard output as it comes.
class PcapOutput {
 public:
  explicit PcapOutput(const QString& path) : path_(path) {
    if (path != kStandardOutput) file_.emplace(path, WriteRules{{}, interrupted});
  }
  void addFrame(const FrameBuffer& frame, std::string_view stampText) {
    recording_.addFrame(frame, stampText);
    if (recording_.bytes().size() >= kPieceBytes) passOn();
  }
  // The rest, and the file put in place; said as writeOutput says it.
  bool finish() {
    passOn();
    if (!file_) return standardOutputOk_;
    written_ = reportWrite(exportResult(path_, file_->finish()));
    return written_;
  }
  bool written() const { return written_; }

 private:
  static constexpr qsizetype kPieceBytes = qsizetype{1} << 20;

  // A failed piece is said once; the file keeps its reason for finish().
  void passOn() {
    const QByteArray piece = recording_.takeBytes();
    if (file_)
      file_->write(piece);
    else if (standardOutputOk_)
      standardOutputOk_ = writeStandardOutput(piece);
  }

  QString path_;
  PcapRecording recording_;
  std::optional<ExportStream> file_;
  bool standardOutputOk_ = true;
  bool written_ = false;
};

void MessagePrinter::onRadioFrame(const FrameBuffer& frame, std::string_view stampText) {
  if (pcap_ != nullptr) pcap_->addFrame(frame, stampText);
}

// (outlets block) The outputs for other programs: a protocol analyser
// (pcap), a time-series database (line protocol) and spreadsheets (table).
struct OutletOptions {
  std::optional<QString> pcapPath;
  std::optional<QString> influxPath;
  std::optional<QUrl> influxUrl;
  std::optional<QString> tablePath;

  bool any() const { return influxUrl || !paths().isEmpty(); }
  // Every output path, standard output ("-") included.
  QStringList paths() const {
    QStringList all;
    for (const std::optional<QString>* path : {&pcapPath, &influxPath, &tablePath})
      if (*path) all.append(**path);
    return all;
  }
};

class OutletParser {
 public:
  QList<QCommandLineOption> options() const { return {pcap_, influx_, influxUrl_, table_}; }
  // The usage error, if any.
  std::optional<QString> read(const QCommandLineParser& parser, OutletOptions& outlets) const {
    if (parser.isSet(pcap_)) outlets.pcapPath = parser.value(pcap_);
    if (parser.isSet(influx_)) outlets.influxPath = parser.value(influx_);
    if (parser.isSet(table_)) outlets.tablePath = parser.value(table_);
    if (parser.isSet(influxUrl_)) {
      const QUrl url(parser.value(influxUrl_), QUrl::StrictMode);
      if (const QString problem = influxUrlProblem(url); !problem.isEmpty())
        return QStringLiteral("--influx-url '%1': %2")
            .arg(urlWithoutSecrets(parser.value(influxUrl_)), problem);
      outlets.influxUrl = url;
    }
    return std::nullopt;
  }

 private:
  QCommandLineOption pcap_{
      QStringLiteral("pcap"),
      QStringLiteral(
          "Write every radio frame of the load to PATH as a pcap file for protocol "
          "analysers (link type 202: AX.25 after its KISS byte; - for standard output)."),
      QStringLiteral("PATH")};
  QCommandLineOption influx_{
      QStringLiteral("influx"),
      QStringLiteral("Write one InfluxDB line-protocol point per beacon to PATH (measurement "
                     "kwel, times in ms; - for standard output)."),
      QStringLiteral("PATH")};
  QCommandLineOption influxUrl_{
      QStringLiteral("influx-url"),
      QStringLiteral("Send the points to an InfluxDB 1.x write endpoint, e.g. "
                     "http://127.0.0.1:8086/write?db=kwel&precision=ms."),
      QStringLiteral("URL")};
  QCommandLineOption table_{
      QStringLiteral("table"),
      QStringLiteral("Write all beacons to PATH as a table for spreadsheets and data tools "
                     "(comma-separated, UTF-8, ISO 8601 times; - for standard output)."),
      QStringLiteral("PATH")};
};

// What a load leaves for the outlets besides the records.
struct OutletRecordings {
  std::optional<PcapOutput> pcap;
};

// Says how many points the server acknowledged, what it did not store, and
// why it stopped; only what it acknowledged counts as sent. True when every
// point was stored.
bool reportInflux(const QUrl& url, const SendOutcome& sent, std::int64_t count) {
  if (sent.leftOut > 0)
    printError(sent.leftOut == 1
                   ? QStringLiteral("1 point with a time influxd cannot store was left out")
                   : QStringLiteral("%1 points with times influxd cannot store were left out")
                         .arg(sent.leftOut));
  if (sent.dropped > 0)
    printError(QStringLiteral("InfluxDB at %1 did not store %2 of the points it was sent: %3")
                   .arg(influxServerName(url))
                   .arg(sent.dropped)
                   .arg(sent.dropNote));
  if (sent.interrupted) {
    printError(
        QStringLiteral("interrupted; %1 of %2 points were sent").arg(sent.acknowledged).arg(count));
    return false;
  }
  if (!sent.error.isEmpty()) {
    printError(QStringLiteral("%1; %2 of %3 points were sent before")
                   .arg(sent.error)
                   .arg(sent.acknowledged)
                   .arg(count));
    return false;
  }
  printTo(stderr, QStringLiteral("%1 points sent to InfluxDB at %2\n")
                      .arg(sent.acknowledged)
                      .arg(influxServerName(url)));
  return sent.leftOut == 0 && sent.dropped == 0;
}

// Waits for the last answer; Ctrl+C ends the wait at once, or after a short
// grace for the last points when it came before (it ends a live session).
SendOutcome finishInflux(InfluxSender& sender, int graceMs) {
  const QDeadlineTimer grace(interrupted() ? graceMs : 0);
  QTimer interruptWatch;
  QObject::connect(&interruptWatch, &QTimer::timeout, &sender, [&] {
    if (interrupted() && grace.hasExpired()) sender.abort();
  });
  interruptWatch.start(50);
  return finishSending(sender);
}

bool sendToInflux(const QUrl& url, const QByteArray& points, int count, bool anyCaptureRead) {
  if (!anyCaptureRead) {
    printError(QStringLiteral("nothing was sent to InfluxDB at %1: no capture could be read")
                   .arg(influxServerName(url)));
    return false;
  }
  InfluxSender sender(url);
  sender.add(points);
  return reportInflux(url, finishInflux(sender, 0), count);
}

bool writeOutlets(const OutletOptions& outlets, const RecordStore& store,
                  OutletRecordings& recordings, bool anyCaptureRead,
                  const std::function<bool(const QString&)>& mayWrite,
                  const std::function<bool(const QString&, const QByteArray&)>& write) {
  bool ok = true;
  if (outlets.pcapPath && mayWrite(*outlets.pcapPath)) ok = recordings.pcap->finish() && ok;
  if (outlets.tablePath && mayWrite(*outlets.tablePath))
    ok = write(*outlets.tablePath, tableText(store)) && ok;
  if (!outlets.influxPath && !outlets.influxUrl) return ok;
  const QByteArray points = influxLines(store);
  if (outlets.influxPath && mayWrite(*outlets.influxPath))
    ok = write(*outlets.influxPath, points) && ok;
  if (outlets.influxUrl)
    ok = sendToInflux(*outlets.influxUrl, points, store.recordCount(), anyCaptureRead) && ok;
  return ok;
}
// (end outlets block)

struct Options {
  QStringList captures;
  std::optional<QString> csvPath;
  std::optional<QString> tlmPath;
  int record = 1;
  bool messages = false;
  std::optional<LiveSource> live;
  std::optional<QString> savePath;
  bool reconnect = false;
  OutletOptions outlets;
};

// Either the options, or the exit code when there is nothing more to do.
std::variant<Options, int> parseArguments(const QCoreApplication& app,
                                          const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Decodes KWEL telemetry from capture files (.kss), or from frames of the ground-station\n"
      "network (text lines or JSON, told apart by content), as one load. Without an output\n"
      "option it writes the CSV of all beacons beside the last capture, as the viewer does."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption csv(
      QStringLiteral("csv"),
      QStringLiteral("Write the CSV of all beacons to PATH (- for standard output)."),
      QStringLiteral("PATH"));
  const QCommandLineOption messages(
      QStringLiteral("messages"),
      QStringLiteral("Print the satellite's text messages, one a line: the stamp of the "
                     "frame that carried it (empty when there was none), a tab, the text."));
  const QCommandLineOption tlm(
      QStringLiteral("tlm"),
      QStringLiteral("Write the TLM table of one beacon to PATH (- for standard output)."),
      QStringLiteral("PATH"));
  const QCommandLineOption record(
      QStringLiteral("record"), QStringLiteral("The beacon for --tlm, counted from 1 (default 1)."),
      QStringLiteral("N"));
  const QCommandLineOption live(
      QStringLiteral("live"),
      QStringLiteral("Instead of capture files, read the KISS frames a TNC or an SDR decoder "
                     "serves on HOST:PORT, until it closes the connection or Ctrl+C. Each "
                     "beacon's CSV line (standard output unless --csv) and each --messages "
                     "line is written as it arrives."),
      QStringLiteral("HOST:PORT"));
  const QCommandLineOption serial(
      QStringLiteral("serial"),
      QStringLiteral("As --live, from a TNC on a serial port (BAUD 9600 unless given)."),
      QStringLiteral("DEVICE[:BAUD]"));
  const QCommandLineOption save(
      QStringLiteral("save"),
      QStringLiteral("With --live or --serial: record what is received to the capture file "
                     "PATH, frame by frame (an existing capture is continued)."),
      QStringLiteral("PATH"));
  const QCommandLineOption reconnect(
      QStringLiteral("reconnect"),
      QStringLiteral("With --live or --serial: after a lost or refused connection, try again "
                     "after 1, 2, 4 ... up to 30 s, until Ctrl+C."));
  const OutletParser outlets;
  parser.addOptions({csv, messages, tlm, record, live, serial, save, reconnect});
  parser.addOptions(outlets.options());
  parser.addPositionalArgument(
      QStringLiteral("CAPTURE"),
      QStringLiteral("Captures or network frame files, decoded in the order given."),
      QStringLiteral("[CAPTURE...]"));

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
  if (parser.isSet(live) && parser.isSet(serial))
    return usageError(QStringLiteral("--live and --serial cannot go together"));
  QString sourceError;
  if (parser.isSet(live)) {
    options.live = parseTcpSource(parser.value(live), &sourceError);
  } else if (parser.isSet(serial)) {
    options.live = parseSerialSource(parser.value(serial), &sourceError);
  }
  if (!sourceError.isEmpty()) return usageError(sourceError);
  if (options.live) {
    if (!options.captures.isEmpty())
      return usageError(QStringLiteral("capture files are not read with --live or --serial"));
    if (parser.isSet(tlm) || parser.isSet(record))
      return usageError(QStringLiteral("--tlm reads capture files, not --live or --serial"));
    if (parser.isSet(save)) options.savePath = parser.value(save);
    options.reconnect = parser.isSet(reconnect);
  } else if (parser.isSet(save) || parser.isSet(reconnect)) {
    return usageError(parser.isSet(save)
                          ? QStringLiteral("--save goes with --live or --serial")
                          : QStringLiteral("--reconnect goes with --live or --serial"));
  }
  if (options.captures.isEmpty() && !options.live)
    return usageError(QStringLiteral("no capture file given"));
  if (parser.isSet(csv)) options.csvPath = parser.value(csv);
  if (parser.isSet(tlm)) options.tlmPath = parser.value(tlm);
  options.messages = parser.isSet(messages);
  if (const std::optional<QString> error = outlets.read(parser, options.outlets))
    return usageError(*error);
  if (options.live && !options.outlets.paths().isEmpty())
    return usageError(
        QStringLiteral("--pcap, --influx and --table read capture files, not --live or --serial"));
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

// Where the CSV goes, if anywhere. Live, standard output carries it unless
// something else was asked for; from files, it goes beside the last capture
// when no output is named.
std::optional<QString> csvOutput(const Options& options) {
  if (options.csvPath) return options.csvPath;
  if (options.live) {
    if (options.messages || options.outlets.influxUrl) return std::nullopt;
    return kStandardOutput;
  }
  if (options.tlmPath || options.messages || options.outlets.any()) return std::nullopt;
  return exportPath(options.captures.back(), QStringLiteral(".csv"));
}

// One output of the run: the option that asks for it and its path, "-" for
// standard output (which --messages always takes).
struct NamedOutput {
  QString option;
  QString path;
};

QList<NamedOutput> plannedOutputs(const Options& options) {
  QList<NamedOutput> outputs;
  if (const std::optional<QString> csv = csvOutput(options))
    outputs.append({QStringLiteral("--csv"), *csv});
  if (options.tlmPath) outputs.append({QStringLiteral("--tlm"), *options.tlmPath});
  if (options.messages) outputs.append({QStringLiteral("--messages"), kStandardOutput});
  if (options.outlets.pcapPath)
    outputs.append({QStringLiteral("--pcap"), *options.outlets.pcapPath});
  if (options.outlets.influxPath)
    outputs.append({QStringLiteral("--influx"), *options.outlets.influxPath});
  if (options.outlets.tablePath)
    outputs.append({QStringLiteral("--table"), *options.outlets.tablePath});
  if (options.savePath) outputs.append({QStringLiteral("--save"), *options.savePath});
  return outputs;
}

FileIdentity identityOf(const QString& path) {
  // Standard output's descriptor: 1 on every system.
  return path == kStandardOutput ? FileIdentity::ofDescriptor(1) : FileIdentity::of(path);
}

QString shownOutput(const QString& path) {
  return path == kStandardOutput ? QStringLiteral("standard output")
                                 : QDir::toNativeSeparators(path);
}

// Outputs that would spoil each other or what is read, as a usage error: two
// on standard output would be interleaved, two in one file (by any name or
// link) would leave only the last, and one that is a capture destroys it.
std::optional<QString> outputClash(const QList<NamedOutput>& outputs, const QStringList& captures) {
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
    for (const QString& capture : captures)
      if (identities[i].isSameFileAs(FileIdentity::of(capture)))
        return QStringLiteral("the output %1 is also a capture to read")
            .arg(shownOutput(outputs[i].path));
  }
  return std::nullopt;
}

// Where the live outputs go: a file or standard output, flushed after every
// line so that a reader sees each beacon as it arrives. A failed write is
// said once and ends that output; the session goes on.
class LiveOutput {
 public:
  LiveOutput(std::FILE* file, QString name) : file_(file), name_(std::move(name)) {}
  void write(const QByteArray& bytes) {
    if (file_ == nullptr || failed_) return;
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file_) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(file_) != 0) {
      failed_ = true;
      printError(QStringLiteral("%1 could not be written: %2")
                     .arg(name_, QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
    }
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  QString name_;
  bool failed_ = false;
};

// Writes each beacon's CSV line and each text message as they are decoded.
// Lines already written need no record: a full store starts again.
class LivePrinter : public DecodeListener {
 public:
  LivePrinter(RecordStore& store, LiveOutput* csv, LiveOutput* messages, char decimalSeparator)
      : store_(store), csv_(csv), messages_(messages), decimalSeparator_(decimalSeparator) {}
  // Each beacon's point goes there too; it sends at least once a second.
  void sendPointsTo(InfluxSender* influx) { influx_ = influx; }
  std::int64_t beaconsWritten() const { return beacons_; }
  void onTextMessage(std::string_view text, std::string_view stampText) override {
    if (messages_ != nullptr) messages_->write(messageLine(stampText, text));
  }
  bool onFrameDone() override {
    for (; written_ < store_.recordCount(); ++written_) {
      const TelemetryRecord& record = *store_.recordAt(written_ + 1);
      ++beacons_;
      if (csv_ != nullptr) csv_->write(csvLine(record, decimalSeparator_));
      if (influx_ != nullptr) {
        QByteArray point;
        appendInfluxPoint(point, record);
        influx_->add(point);
      }
    }
    if (store_.recordCount() == RecordStore::kCapacity) {
      store_.resetRecords();
      written_ = 0;
    }
    // Ctrl+C is heard here too: a flood may keep the session from its timer.
    return !interrupted();
  }
  bool onBlockDone() override { return !interrupted(); }

 private:
  RecordStore& store_;
  LiveOutput* csv_;
  LiveOutput* messages_;
  InfluxSender* influx_ = nullptr;
  char decimalSeparator_;
  int written_ = 0;
  std::int64_t beacons_ = 0;
};

// A file that already holds something would be replaced line by line.
bool isNonEmptyFile(const QString& path) {
  std::error_code error;
  const std::filesystem::path file = toFilesystemPath(path);
  return std::filesystem::is_regular_file(file, error) &&
         std::filesystem::file_size(file, error) > 0;
}

// After the Ctrl+C that ends a live session, the last points still have this
// long to reach InfluxDB.
constexpr int kLiveGraceMs = 500;

int runLive(const Options& options) {
  const QString csvPath = csvOutput(options).value_or(QString());
  if (!csvPath.isEmpty() && csvPath != kStandardOutput && isNonEmptyFile(csvPath))
    return usageError(QStringLiteral("%1 already holds data; a live CSV is written as beacons "
                                     "arrive and would replace it")
                          .arg(QDir::toNativeSeparators(csvPath)));
  if (options.savePath) {
    const CaptureRecording probe(*options.savePath);
    if (!probe.opened()) {
      printError(QStringLiteral("%1 could not be opened for recording: %2")
                     .arg(QDir::toNativeSeparators(*options.savePath), probe.error()));
      return kExitFailure;
    }
  }

  std::FILE* csvFile = nullptr;
  if (csvPath == kStandardOutput) {
    csvFile = stdout;
  } else if (!csvPath.isEmpty()) {
    csvFile = std::fopen(encodeFileName(csvPath).constData(), "wb");
    if (csvFile == nullptr) {
      printError(QStringLiteral("%1 could not be written: %2")
                     .arg(QDir::toNativeSeparators(csvPath),
                          QString::fromLocal8Bit(std::strerror(errno))));
      return kExitFailure;
    }
  }
  const QString standardOutput = QStringLiteral("standard output");
  LiveOutput csv(csvFile,
                 csvPath == kStandardOutput ? standardOutput : QDir::toNativeSeparators(csvPath));
  LiveOutput messages(stdout, standardOutput);

  ParameterPanel panel;
  panel.resetParameterPanel();
  RecordStore store;
  LivePrinter printer(store, csvFile != nullptr ? &csv : nullptr,
                      options.messages ? &messages : nullptr, decimalSeparator(panel.locale()));
  csv.write(csvHeader(panelNames(panel)));
  std::optional<InfluxSender> influx;
  if (options.outlets.influxUrl) {
    influx.emplace(*options.outlets.influxUrl);
    printer.sendPointsTo(&*influx);
  }

  LiveSession session(*options.live, store, printer);
  session.setLocale(QLocale::c());  // plain numbers: scripts read these lines too
  session.setReconnect(options.reconnect);
  if (options.savePath) session.setRecordingPath(*options.savePath);
  bool recordingFailed = false;
  QObject::connect(&session, &LiveSession::linkChanged, &session,
                   [](const QString& text) { printTo(stderr, text + u'\n'); });
  QObject::connect(&session, &LiveSession::recordingStopped, &session, [&](const QString& reason) {
    recordingFailed = true;
    printError(QStringLiteral("recording stopped: %1 could not be written: %2")
                   .arg(QDir::toNativeSeparators(*options.savePath), reason));
  });
  QObject::connect(&session, &LiveSession::finished, &session, &QCoreApplication::quit);
  // Ctrl+C: what has arrived is decoded, the recording is complete.
  QTimer interruptWatch;
  QObject::connect(&interruptWatch, &QTimer::timeout, &session, [&session] {
    if (interrupted()) session.stop();
  });
  interruptWatch.start(50);
  QTimer::singleShot(0, &session, &LiveSession::start);
  QCoreApplication::exec();
  bool influxFailed = false;
  if (influx)
    influxFailed = !reportInflux(*options.outlets.influxUrl, finishInflux(*influx, kLiveGraceMs),
                                 printer.beaconsWritten());

  if (csvFile != nullptr && csvFile != stdout && std::fclose(csvFile) != 0 && !csv.failed())
    printError(
        QStringLiteral("%1 could not be written: %2")
            .arg(QDir::toNativeSeparators(csvPath), QString::fromLocal8Bit(std::strerror(errno))));
  if (session.failedToConnect() || session.connectionLost() || csv.failed() || messages.failed() ||
      recordingFailed || influxFailed)
    return kExitFailure;
  return kExitOk;
}

int run(const QCoreApplication& app, const QStringList& arguments) {
  const std::variant<Options, int> parsed = parseArguments(app, arguments);
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  const Options& options = std::get<Options>(parsed);
  if (const std::optional<QString> clash = outputClash(plannedOutputs(options), options.captures))
    return usageError(*clash);
  if (options.live) return runLive(options);

  const std::optional<QString> csvFile = csvOutput(options);
  const bool writeCsv = csvFile.has_value();
  const QString csvPath = csvFile.value_or(QString());

  int exitCode = kExitOk;
  LoadSession session;
  session.replaceSelection(options.captures);
  MessagePrinter printer(options.messages);
  OutletRecordings recordings;
  if (options.outlets.pcapPath) {
    recordings.pcap.emplace(*options.outlets.pcapPath);
    printer.recordFramesInto(&*recordings.pcap);
  }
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

  // A file made from nothing would only replace a good one. After Ctrl+C
  // nothing more is written.
  const auto mayWrite = [&](const QString& path, bool besideLastCapture) {
    if (interrupted()) return false;
    if (path == kStandardOutput) return true;
    if (outcome.filesRead == 0 || (besideLastCapture && !outcome.lastFileRead)) {
      printError(QStringLiteral("%1 was not written: %2")
                     .arg(QDir::toNativeSeparators(path),
                          outcome.filesRead == 0
                              ? QStringLiteral("no capture could be read")
                              : QStringLiteral("its capture could not be read")));
      return false;
    }
    // Nor is the default output beside the capture made from a load without beacons.
    if (besideLastCapture && outcome.counts.beacons == 0) {
      printError(QStringLiteral("%1 was not written: no beacons were found")
                     .arg(QDir::toNativeSeparators(path)));
      return false;
    }
    return true;
  };
  bool anyWritten = false;
  const auto write = [&anyWritten](const QString& path, const QByteArray& bytes) {
    const bool written = writeOutput(path, bytes);
    anyWritten = anyWritten || written;
    return written;
  };
  if (writeCsv && mayWrite(csvPath, !options.csvPath) &&
      !write(csvPath, csvText(panelNames(panel), store, decimalSeparator(panel.locale()))))
    exitCode = kExitFailure;
  if (options.tlmPath && mayWrite(*options.tlmPath, false)) {
    panel.showRecord(store, options.record);
    if (!write(*options.tlmPath, tlmText(tlmRows(panel)))) exitCode = kExitFailure;
  }
  if (!writeOutlets(
          options.outlets, store, recordings, outcome.filesRead > 0,
          [&](const QString& path) { return mayWrite(path, false); }, write))
    exitCode = kExitFailure;
  if (interrupted()) {
    anyWritten = anyWritten || (recordings.pcap && recordings.pcap->written());
    printError(anyWritten ? QStringLiteral("interrupted; nothing more was written")
                          : QStringLiteral("interrupted; nothing was written"));
    return 128 + static_cast<int>(interruptSignal);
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
