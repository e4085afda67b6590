// SPDX-License-Identifier: GPL-3.0-or-later
// The chart without a window: the options read into a request, the load,
// and the chart widget drawn into the file, never shown.
#include "viewer/plot_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "decode/decode_listener.h"
#include "limits/limit_file.h"
#include "model/configuration.h"
#include "model/control_characters.h"
#include "model/file_identity.h"
#include "model/file_names.h"
#include "model/limit_watch.h"
#include "model/load_session.h"
#include "viewer/history_chart.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

// A name as the grid shows it or as the table file heads its column.
const QString kNameHint = QStringLiteral(
    "give a name as the window's grid shows it (\"-Z SolarVolt\") or as the "
    "table file heads its column (minus_z_solar_volt_v)");

std::optional<QString> readSeries(const QStringList& values, std::vector<int>& rows) {
  rows.clear();
  for (const QString& value : values) {
    for (const QString& name : value.split(u',', Qt::SkipEmptyParts)) {
      if (name.trimmed().isEmpty()) continue;
      const std::optional<int> row = parameterByName(name);
      if (!row)
        return QStringLiteral("unknown parameter in --series: \"%1\"; %2").arg(name, kNameHint);
      if (std::find(rows.begin(), rows.end(), *row) == rows.end()) rows.push_back(*row);
    }
  }
  if (rows.empty()) return QStringLiteral("--series names no parameter");
  if (std::ssize(rows) > kMostChartSeries)
    return QStringLiteral("--series names %1 parameters; a chart takes at most %2")
        .arg(rows.size())
        .arg(kMostChartSeries);
  return std::nullopt;
}

std::optional<QString> readAxis(const QString& value, ChartRequest& request) {
  if (value == u"beacon") {
    request.axis = ChartAxis::ByBeacon;
  } else if (value == u"time") {
    request.axis = ChartAxis::ByReceptionTime;
  } else if (const std::optional<int> row = parameterByName(value)) {
    request.axis = ChartAxis::AgainstParameter;
    request.xRow = *row;
  } else {
    return QStringLiteral("unknown parameter in --x: \"%1\"; use beacon, time, or %2")
        .arg(value, kNameHint);
  }
  return std::nullopt;
}

std::optional<QString> readSize(const QString& value, QSize& size) {
  static const QRegularExpression form(QStringLiteral(R"(^(\d{1,9})[xX](\d{1,9})$)"));
  const QRegularExpressionMatch match = form.match(value);
  if (!match.hasMatch())
    return QStringLiteral("--size \"%1\" is not WIDTHxHEIGHT in pixels, e.g. 1200x600").arg(value);
  const int width = match.captured(1).toInt();
  const int height = match.captured(2).toInt();
  const auto inBounds = [](int side) {
    return side >= kSmallestPlotSide && side <= kLargestPlotSide;
  };
  if (!inBounds(width) || !inBounds(height))
    return QStringLiteral("--size %1: each side goes from %2 to %3 pixels")
        .arg(value)
        .arg(kSmallestPlotSide)
        .arg(kLargestPlotSide);
  if (qint64{width} * height > kMostPlotPixels)
    return QStringLiteral("--size %1: at most %2 pixels in all")
        .arg(value, QLocale::c().toString(kMostPlotPixels));
  size = QSize(width, height);
  return std::nullopt;
}

void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
  if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
    return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

bool runsWithoutWindow(const QStringList& arguments) {
  static const QStringList answers{
      QStringLiteral("-h"),         QStringLiteral("-?"),       QStringLiteral("--help"),
      QStringLiteral("--help-all"), QStringLiteral("-v"),       QStringLiteral("--version"),
      QStringLiteral("--plot"),     QStringLiteral("--series"), QStringLiteral("--x"),
      QStringLiteral("-x"),         QStringLiteral("--size"),   QStringLiteral("--bars"),
      QStringLiteral("--limits")};
  for (const QString& argument : arguments.mid(1)) {
    if (argument == u"--") break;
    if (answers.contains(argument.section(u'=', 0, 0))) return true;
  }
  return false;
}

void prepareWindowlessRun() {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qInstallMessageHandler(withoutRuntimeFolderWarning);
}

PlotOptions::PlotOptions(QCommandLineParser& parser)
    : parser_(parser),
      plot_(QStringLiteral("plot"),
            QStringLiteral("Draw the chart of the CAPTURE files (one load) into the image OUT, "
                           "PNG, SVG or PDF by its extension, and exit, with no window and no "
                           "display needed. Exit status: 0 written; 1 a capture, the limits file "
                           "or OUT could not be read or written, or the load has no beacons (an "
                           "old OUT is then kept); 2 bad usage."),
            QStringLiteral("OUT")),
      series_(QStringLiteral("series"),
              QStringLiteral("With --plot: the parameters to chart, up to 6, by the grid's name "
                             "(\"-Z SolarVolt\") or the table's column name "
                             "(minus_z_solar_volt_v)."),
              QStringLiteral("NAME[,NAME...]")),
      x_(QStringLiteral("x"),
         QStringLiteral("With --plot: the x axis, by beacon (the default), by reception time, or "
                        "a parameter (a scatter of one point per beacon)."),
         QStringLiteral("beacon|time|NAME")),
      size_(QStringLiteral("size"),
            QStringLiteral("With --plot: the image's size in pixels (default %1x%2; each side "
                           "%3 to %4)")
                .arg(kDefaultPlotSize.width())
                .arg(kDefaultPlotSize.height())
                .arg(kSmallestPlotSide)
                .arg(kLargestPlotSide),
            QStringLiteral("WxH")),
      bars_(QStringLiteral("bars"),
            QStringLiteral("With --plot: bars instead of lines, as the window's B box.")),
      limits_(QStringLiteral("limits"),
              QStringLiteral("With --plot: draw the limits of this file (default "
                             "$XDG_CONFIG_HOME/kwel/limits.csv, or ~/.config/kwel/limits.csv, "
                             "when it exists)."),
              QStringLiteral("PATH")) {
  parser.addOptions({plot_, series_, x_, size_, bars_, limits_});
}

bool PlotOptions::requested() const {
  return parser_.isSet(plot_);
}

std::optional<QString> PlotOptions::strayOption() const {
  for (const QCommandLineOption* option : {&series_, &x_, &size_, &bars_, &limits_})
    if (parser_.isSet(*option))
      return QStringLiteral("--%1 goes with --plot").arg(option->names().first());
  return std::nullopt;
}

std::variant<PlotJob, QString> PlotOptions::read(const QStringList& captures,
                                                 bool otherOptionSet) const {
  PlotJob job;
  if (otherOptionSet) return QStringLiteral("--plot draws captures: not with --live or --save");
  job.output = parser_.value(plot_);
  if (!imageKindOf(job.output))
    return QStringLiteral("--plot %1: the name must end in .png, .svg or .pdf").arg(job.output);
  if (!parser_.isSet(series_)) return QStringLiteral("--plot needs --series");
  if (const std::optional<QString> error = readSeries(parser_.values(series_), job.request.rows))
    return *error;
  if (parser_.isSet(x_)) {
    if (const std::optional<QString> error = readAxis(parser_.value(x_), job.request))
      return *error;
  }
  if (parser_.isSet(size_)) {
    if (const std::optional<QString> error = readSize(parser_.value(size_), job.size))
      return *error;
  }
  job.request.style = parser_.isSet(bars_) ? ChartStyle::Bars : ChartStyle::Line;
  if (parser_.isSet(limits_)) job.limitsPath = parser_.value(limits_);
  if (captures.isEmpty()) return QStringLiteral("--plot needs a capture file");
  job.captures = captures;
  QList<ReadFile> inputs;
  for (const QString& capture : captures) inputs.append({QStringLiteral("a capture"), capture});
  inputs.append({QStringLiteral("the limits file"), job.limitsPath.value_or(defaultLimitsPath())});
  if (std::optional<QString> clash = outputOverReadFile(QDir::toNativeSeparators(job.output),
                                                        FileIdentity::of(job.output), inputs))
    return *clash;
  return job;
}

int PlotOptions::run(const QStringList& captures, bool otherOptionSet) const {
  const std::variant<PlotJob, QString> job = read(captures, otherOptionSet);
  if (const QString* error = std::get_if<QString>(&job)) {
    printViewerError(*error);
    return kBadUsage;
  }
  return runPlot(std::get<PlotJob>(job));
}

void printViewerError(const QString& text) {
  std::fprintf(stderr, "kwel-viewer: %s\n", shownText(text).toLocal8Bit().constData());
}

namespace {

// The limits drawn: those of --limits or of the default file when there is
// one. As kwel-decode reads them: a file that cannot be read is a failure,
// a bad line is named and left out.
std::optional<LimitSet> plotLimits(const PlotJob& job) {
  const QString path = job.limitsPath.value_or(defaultLimitsPath());
  if (!job.limitsPath && !QFileInfo::exists(path)) return LimitSet{};
  const QString shown = QDir::toNativeSeparators(path);
  const LimitReading reading = readLimitFile(toFilesystemPath(path));
  if (!reading.ok()) {
    printViewerError(QStringLiteral("%1: %2").arg(shown, QString::fromStdString(reading.error)));
    return std::nullopt;
  }
  for (const QString& text : badLimitLineTexts(shown, reading)) printViewerError(text);
  return reading.limits;
}

}  // namespace

int runPlot(const PlotJob& job) {
  const std::optional<LimitSet> limits = plotLimits(job);
  if (!limits) {
    printViewerError(QStringLiteral("%1 was not written: the limits could not be read")
                         .arg(QDir::toNativeSeparators(job.output)));
    return kPlotFailed;
  }
  LoadSession session;
  session.replaceSelection(job.captures);
  DecodeListener quiet;
  const LoadOutcome& outcome = session.load(quiet);
  // Plain numbers, as kwel-decode writes them: scripts read these too.
  for (const QString& problem : session.problemTexts(QLocale::c())) printViewerError(problem);
  const QString output = QDir::toNativeSeparators(job.output);
  // Half a load would be drawn as if it were the whole night.
  if (!outcome.unreadable.isEmpty()) {
    printViewerError(QStringLiteral("%1 was not written: a capture could not be read").arg(output));
    return kPlotFailed;
  }
  if (session.store().recordCount() == 0) {
    printViewerError(QStringLiteral("%1 was not written: %2")
                         .arg(output, noBeaconsText(job.captures, QLocale::c())));
    return kPlotFailed;
  }

  HistoryChart chart;
  chart.setFont(layout::windowFont());
  chart.resize(job.size);
  const QString loadName = QFileInfo(job.captures.first()).fileName();
  chart.setLoadName([&loadName] { return loadName; });
  chart.setLoadInputs([&session] { return session.filesRead(); });
  chart.setLimits(*limits);
  chart.draw(session.store(), job.request);
  const ExportResult result = chart.saveImage(job.output, job.size);
  if (!result.ok) {
    printViewerError(result.status);
    return kPlotFailed;
  }
  return kPlotWritten;
}

}  // namespace kwel
