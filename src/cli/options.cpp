// SPDX-License-Identifier: GPL-3.0-or-later
// The options of kwel-decode, declared and read in one place: their order
// here is the order of --help.
#include "cli/options.h"

#include <QCommandLineParser>

#include "cli/console.h"
#include "decode/utc_time.h"
#include "model/orbit_choice.h"
#include "model/repeated_option.h"
#include "orbit/passes.h"
#include "sinks/influx_url.h"
#include "sinks/url_secrets.h"

namespace kwel {

QStringList OutletOptions::paths() const {
  QStringList all;
  for (const std::optional<QString>* path : {&pcapPath, &influxPath, &tablePath})
    if (*path) all.append(**path);
  return all;
}

namespace {

const QString kDescription = QStringLiteral(
    "Decodes KWEL telemetry from capture files (.kss), or from frames of the ground-station\n"
    "network (text lines or JSON, told apart by content), as one load. Without an output\n"
    "option it writes the CSV of all beacons beside the last capture, as the viewer does.\n"
    "With --passes it lists the passes of a satellite over a station instead.\n"
    "Exit status: 0 done, 1 failure (a capture or an output failed), 2 bad usage; with\n"
    "--check-limits 3 when the worst value was beyond a yellow limit, 4 beyond a red one\n"
    "(1 wins over both).");

class OptionTable {
 public:
  // --help and --version come first in the help, as Qt adds them.
  explicit OptionTable(QCommandLineParser& parser)
      : parser_(parser), help_(parser.addHelpOption()), version_(parser.addVersionOption()) {
    parser.setApplicationDescription(kDescription);
    parser.addOptions({csv_,         messages_,  tlm_,         record_,    live_,      serial_,
                       save_,        reconnect_, pcap_,        influx_,    influxUrl_, table_,
                       checkLimits_, limits_,    tle_,         satellite_, station_,   passes_,
                       from_,        hours_,     minElevation_});
    parser.addPositionalArgument(
        QStringLiteral("CAPTURE"),
        QStringLiteral("Captures or network frame files, decoded in the order given."),
        QStringLiteral("[CAPTURE...]"));
  }

  std::variant<Options, int> read(const QCoreApplication& app, const QStringList& arguments) const;

 private:
  // The usage error, if any.
  std::optional<QString> readLive(Options& options) const;
  std::optional<QString> readOutlets(OutletOptions& outlets) const;
  std::optional<QString> readOrbit(Options& options) const;
  std::optional<QString> readPassSearch(OrbitOptions& orbit) const;

  QCommandLineParser& parser_;
  const QCommandLineOption help_;
  const QCommandLineOption version_;
  const QCommandLineOption csv_{
      QStringLiteral("csv"),
      QStringLiteral("Write the CSV of all beacons to PATH (- for standard output)."),
      QStringLiteral("PATH")};
  const QCommandLineOption messages_{
      QStringLiteral("messages"),
      QStringLiteral("Print the satellite's text messages, one a line: the stamp of the "
                     "frame that carried it (empty when there was none), a tab, the text as "
                     "sent: from the byte after its marker, control characters as U+FFFD.")};
  const QCommandLineOption tlm_{
      QStringLiteral("tlm"),
      QStringLiteral("Write the TLM table of one beacon to PATH (- for standard output)."),
      QStringLiteral("PATH")};
  const QCommandLineOption record_{
      QStringLiteral("record"), QStringLiteral("The beacon for --tlm, counted from 1 (default 1)."),
      QStringLiteral("N")};
  const QCommandLineOption live_{
      QStringLiteral("live"),
      QStringLiteral("Instead of capture files, read the KISS frames a TNC or an SDR decoder "
                     "serves on HOST:PORT, until it closes the connection or Ctrl+C. Each "
                     "beacon's CSV line (standard output unless --csv) and each --messages "
                     "line is written as it arrives."),
      QStringLiteral("HOST:PORT")};
  const QCommandLineOption serial_{
      QStringLiteral("serial"),
      QStringLiteral("As --live, from a TNC on a serial port (BAUD 9600 unless given)."),
      QStringLiteral("DEVICE[:BAUD]")};
  const QCommandLineOption save_{
      QStringLiteral("save"),
      QStringLiteral("With --live or --serial: record what is received to the capture file "
                     "PATH, frame by frame (an existing capture is continued)."),
      QStringLiteral("PATH")};
  const QCommandLineOption reconnect_{
      QStringLiteral("reconnect"),
      QStringLiteral("With --live or --serial: after a lost or refused connection, try again "
                     "after 1, 2, 4 ... up to 30 s, until Ctrl+C.")};
  const QCommandLineOption pcap_{
      QStringLiteral("pcap"),
      QStringLiteral(
          "Write every radio frame of the load to PATH as a pcap file for protocol "
          "analysers (link type 202: AX.25 after its KISS byte; - for standard output)."),
      QStringLiteral("PATH")};
  const QCommandLineOption influx_{
      QStringLiteral("influx"),
      QStringLiteral("Write one InfluxDB line-protocol point per beacon to PATH (measurement "
                     "kwel, times in ms; - for standard output)."),
      QStringLiteral("PATH")};
  const QCommandLineOption influxUrl_{
      QStringLiteral("influx-url"),
      QStringLiteral("Send the points to an InfluxDB 1.x write endpoint, e.g. "
                     "http://127.0.0.1:8086/write?db=kwel&precision=ms."),
      QStringLiteral("URL")};
  const QCommandLineOption table_{
      QStringLiteral("table"),
      QStringLiteral("Write all beacons to PATH as a table for spreadsheets and data tools "
                     "(comma-separated, UTF-8, ISO 8601 times; - for standard output)."),
      QStringLiteral("PATH")};
  const QCommandLineOption checkLimits_{
      QStringLiteral("check-limits"),
      QStringLiteral(
          "Check every beacon against the limits and print one line per parameter, level and "
          "side beyond a limit, tab-separated: the parameter, red or yellow, low or high, the "
          "number of beacons, the first and the last beacon, the worst value. With --live, "
          "each line is printed when its first beacon arrives (its count is then 1).")};
  const QCommandLineOption limits_{
      QStringLiteral("limits"),
      QStringLiteral("With --check-limits: the limits file (default "
                     "$XDG_CONFIG_HOME/kwel/limits.csv, or ~/.config/kwel/limits.csv)."),
      QStringLiteral("PATH")};
  const QCommandLineOption tle_{
      QStringLiteral("tle"),
      QStringLiteral("Orbital elements, as TLE or OMM JSON (told apart by content). With "
                     "--station, beacons that no station frame gave Az, El and Illum get them "
                     "computed for their reception time."),
      QStringLiteral("PATH")};
  const QCommandLineOption satellite_{
      QStringLiteral("satellite"),
      QStringLiteral("The element set of --tle to use, by name or catalogue number "
                     "(default the file's first)."),
      QStringLiteral("NAME|NUMBER")};
  const QCommandLineOption station_{
      QStringLiteral("station"),
      QStringLiteral("The ground station for --tle: latitude and longitude in degrees (north "
                     "and east positive) and the altitude in metres, or a Maidenhead locator "
                     "of 4, 6 or 8 characters."),
      QStringLiteral("LAT,LON[,ALT_M]|LOCATOR")};
  const QCommandLineOption passes_{
      QStringLiteral("passes"),
      QStringLiteral("Instead of decoding, print the passes of --tle over --station, one a "
                     "line, tab-separated: AOS, its azimuth, the time of the highest "
                     "elevation, that elevation, LOS, its azimuth (UTC times, degrees).")};
  const QCommandLineOption from_{
      QStringLiteral("from"),
      QStringLiteral("With --passes: the start of the search (default now)."),
      QStringLiteral("YYYY-MM-DDTHH:MM:SSZ")};
  const QCommandLineOption hours_{
      QStringLiteral("hours"),
      QStringLiteral("With --passes: the hours searched for AOS (default 72)."),
      QStringLiteral("N")};
  const QCommandLineOption minElevation_{
      QStringLiteral("min-elevation"),
      QStringLiteral("With --passes: the elevation a pass begins and ends at (default 0)."),
      QStringLiteral("DEG")};
};

std::variant<Options, int> OptionTable::read(const QCoreApplication& app,
                                             const QStringList& arguments) const {
  QCommandLineParser& parser = parser_;
  if (!parser.parse(arguments)) return usageError(parser.errorText());
  if (parser.isSet(help_)) {
    printTo(stdout, parser.helpText());
    return kExitOk;
  }
  if (parser.isSet(version_)) {
    printTo(stdout, app.applicationName() + u' ' + app.applicationVersion() + u'\n');
    return kExitOk;
  }
  // None of the options is meant to be given twice.
  if (const std::optional<QString> repeated = repeatedOption(parser)) return usageError(*repeated);

  Options options;
  options.captures = parser.positionalArguments();
  if (const std::optional<QString> error = readLive(options)) return usageError(*error);
  if (const std::optional<QString> error = readOrbit(options)) return usageError(*error);
  if (options.orbit.passes) return options;
  if (options.captures.isEmpty() && !options.live)
    return usageError(QStringLiteral("no capture file given"));
  if (parser.isSet(csv_)) options.csvPath = parser.value(csv_);
  if (parser.isSet(tlm_)) options.tlmPath = parser.value(tlm_);
  options.messages = parser.isSet(messages_);
  options.checkLimits = parser.isSet(checkLimits_);
  if (parser.isSet(limits_)) {
    if (!options.checkLimits)
      return usageError(QStringLiteral("--limits goes with --check-limits"));
    options.limitsPath = parser.value(limits_);
  }
  if (const std::optional<QString> error = readOutlets(options.outlets)) return usageError(*error);
  if (options.live && !options.outlets.paths().isEmpty())
    return usageError(
        QStringLiteral("--pcap, --influx and --table read capture files, not --live or --serial"));
  if (parser.isSet(record_)) {
    if (!options.tlmPath) return usageError(QStringLiteral("--record goes with --tlm"));
    bool ok = false;
    options.record = parser.value(record_).toInt(&ok);
    if (!ok || options.record < 1)
      return usageError(QStringLiteral("--record needs a beacon number from 1 on, not '%1'")
                            .arg(parser.value(record_)));
  }
  return options;
}

std::optional<QString> OptionTable::readLive(Options& options) const {
  const QCommandLineParser& parser = parser_;
  if (parser.isSet(live_) && parser.isSet(serial_))
    return QStringLiteral("--live and --serial cannot go together");
  QString sourceError;
  if (parser.isSet(live_)) {
    options.live = parseTcpSource(parser.value(live_), &sourceError);
  } else if (parser.isSet(serial_)) {
    options.live = parseSerialSource(parser.value(serial_), &sourceError);
  }
  if (!sourceError.isEmpty()) return sourceError;
  if (options.live) {
    if (!options.captures.isEmpty())
      return QStringLiteral("capture files are not read with --live or --serial");
    if (parser.isSet(tlm_) || parser.isSet(record_))
      return QStringLiteral("--tlm reads capture files, not --live or --serial");
    if (parser.isSet(save_)) options.savePath = parser.value(save_);
    options.reconnect = parser.isSet(reconnect_);
  } else if (parser.isSet(save_) || parser.isSet(reconnect_)) {
    return parser.isSet(save_) ? QStringLiteral("--save goes with --live or --serial")
                               : QStringLiteral("--reconnect goes with --live or --serial");
  }
  return std::nullopt;
}

std::optional<QString> OptionTable::readOutlets(OutletOptions& outlets) const {
  const QCommandLineParser& parser = parser_;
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

std::optional<QString> OptionTable::readOrbit(Options& options) const {
  const QCommandLineParser& parser = parser_;
  OrbitOptions& orbit = options.orbit;
  if (parser.isSet(tle_)) orbit.elementPath = parser.value(tle_);
  if (parser.isSet(satellite_)) {
    if (!orbit.elementPath) return QStringLiteral("--satellite goes with --tle");
    orbit.satellite = parser.value(satellite_);
  }
  if (parser.isSet(station_) != orbit.elementPath.has_value())
    return QStringLiteral("--tle and --station go together");
  if (parser.isSet(station_)) {
    orbit.stationText = parser.value(station_);
    QString error;
    if (!readStationText(orbit.stationText, &error)) return QStringLiteral("--") + error;
  }
  orbit.passes = parser.isSet(passes_);
  if (!orbit.passes) {
    for (const QCommandLineOption* option : {&from_, &hours_, &minElevation_})
      if (parser.isSet(*option))
        return QStringLiteral("--%1 goes with --passes").arg(option->names().constFirst());
    return std::nullopt;
  }
  if (!orbit.elementPath) return QStringLiteral("--passes needs --tle and --station");
  if (options.live) return QStringLiteral("--passes reads no live source");
  if (!options.captures.isEmpty()) return QStringLiteral("--passes reads no capture files");
  for (const QCommandLineOption* option : {&csv_, &messages_, &tlm_, &record_, &pcap_, &influx_,
                                           &influxUrl_, &table_, &checkLimits_, &limits_})
    if (parser.isSet(*option))
      return QStringLiteral("--%1 decodes captures and cannot go with --passes")
          .arg(option->names().constFirst());
  return readPassSearch(orbit);
}

std::optional<QString> OptionTable::readPassSearch(OrbitOptions& orbit) const {
  const QCommandLineParser& parser = parser_;
  if (parser.isSet(from_)) {
    const QString text = parser.value(from_);
    const QByteArray bytes = text.toLatin1();
    orbit.fromMs = isoTimeMs({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    if (!orbit.fromMs)
      return QStringLiteral("--from needs a UTC time as YYYY-MM-DDTHH:MM:SSZ, not '%1'").arg(text);
  }
  if (parser.isSet(hours_)) {
    bool ok = false;
    orbit.hours = parser.value(hours_).toDouble(&ok);
    if (!ok || !(orbit.hours > 0 && orbit.hours <= kLongestPassSearchHours))
      return QStringLiteral("--hours needs a number of hours above 0, up to %1, not '%2'")
          .arg(kLongestPassSearchHours)
          .arg(parser.value(hours_));
  }
  if (parser.isSet(minElevation_)) {
    bool ok = false;
    orbit.minElevationDeg = parser.value(minElevation_).toDouble(&ok);
    if (!ok || !(orbit.minElevationDeg >= -90 && orbit.minElevationDeg <= 90))
      return QStringLiteral("--min-elevation needs degrees from -90 to 90, not '%1'")
          .arg(parser.value(minElevation_));
  }
  return std::nullopt;
}

}  // namespace

std::variant<Options, int> parseArguments(const QCoreApplication& app,
                                          const QStringList& arguments) {
  QCommandLineParser parser;
  const OptionTable table(parser);
  return table.read(app, arguments);
}

}  // namespace kwel
