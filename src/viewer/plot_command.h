// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-viewer --plot: the chart of a load drawn into a PNG, SVG or PDF file
// without a window, for scripts and cron jobs; no display is needed.
#pragma once

#include <optional>
#include <variant>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>
#include <QString>
#include <QStringList>

#include "model/chart_request.h"

namespace kwel {

// Exit codes of the viewer's command line.
inline constexpr int kPlotWritten = 0;
inline constexpr int kPlotFailed = 1;  // a capture or the image could not be read or written
inline constexpr int kBadUsage = 2;

// The image's size when --size is not given, and the bounds of --size: a
// hostile size must not take the machine's memory.
inline constexpr QSize kDefaultPlotSize{1200, 600};
inline constexpr int kSmallestPlotSide = 100;
inline constexpr int kLargestPlotSide = 10000;
inline constexpr qint64 kMostPlotPixels = 25'000'000;

// Whether the command line asks for no window (--plot and its options,
// --help, --version; a usage error needs no display either): then the
// platform that needs no display has to be chosen before the application
// object exists. arguments[0] is the program.
bool runsWithoutWindow(const QStringList& arguments);

// For a run without a window: the platform that needs no display, and no
// warning that a display's session would have a runtime folder (cron gives
// none, and would mail the warning each night). Before the application
// object exists.
void prepareWindowlessRun();

struct PlotJob {
  QString output;
  QStringList captures;  // one load, in this order
  ChartRequest request;
  QSize size = kDefaultPlotSize;
  // --limits; without it the default limits file, when there is one.
  std::optional<QString> limitsPath;
};

// The options of --plot in the viewer's parser, so that --help lists them.
class PlotOptions {
 public:
  explicit PlotOptions(QCommandLineParser& parser);

  // The options that may be given more than once.
  static QStringList repeatable() { return {QStringLiteral("series")}; }
  // After a successful parse: whether --plot was given.
  bool requested() const;
  // The job, or the usage error's text. captures are the positional
  // arguments; otherOptionSet says whether a window's option (--live,
  // --save) was given too.
  std::variant<PlotJob, QString> read(const QStringList& captures, bool otherOptionSet) const;
  // read() and runPlot(): the exit code, a usage error said on standard
  // error.
  int run(const QStringList& captures, bool otherOptionSet) const;
  // Any of the options that only go with --plot, for the error without it.
  std::optional<QString> strayOption() const;

 private:
  const QCommandLineParser& parser_;
  const QCommandLineOption plot_;
  const QCommandLineOption series_;
  const QCommandLineOption x_;
  const QCommandLineOption size_;
  const QCommandLineOption bars_;
  const QCommandLineOption limits_;
};

// Loads the captures, draws the chart and writes the image: kPlotWritten,
// or kPlotFailed after saying why on standard error.
int runPlot(const PlotJob& job);

// "kwel-viewer: text" on standard error, one line: its control characters
// (from a file's name) shown as '?'.
void printViewerError(const QString& text);

}  // namespace kwel
