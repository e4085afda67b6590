// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-viewer run as a process: what it answers before any window opens, and
// --plot drawing charts into files with no display at all.
#include <algorithm>
#include <cstdlib>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kwel/version.h"

namespace {

using namespace Qt::StringLiterals;

const QString kViewer = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-viewer");
const QString kDay = QStringLiteral(KWEL_SAMPLES_DIR "/one-day.kss");
const QString kPass = QStringLiteral(KWEL_SAMPLES_DIR "/one-pass.kss");

// The first two series' colours, as the chart's legend shows them.
const QColor kFirstSeries(0x4F, 0x7F, 0xB0);
const QColor kSecondSeries(0xD5, 0x5E, 0x00);

enum class Display { Offscreen, None };

struct ViewerRun {
  int exitCode = -1;
  QString output;
  QString errors;
};

// The viewer's settings and default limits file: an empty folder, not the
// user's own.
QString emptyConfigHome() {
  static const QTemporaryDir folder;
  return folder.path();
}

// The viewer with the offscreen platform chosen, or with nothing that names
// a display or a desktop session (as under cron).
ViewerRun runViewer(const QStringList& arguments, Display display = Display::None,
                    const QString& configHome = emptyConfigHome()) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
    environment.remove(QString::fromLatin1(name));
  if (display == Display::Offscreen)
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Under LeakSanitizer: what fontconfig keeps is no leak of the program.
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     QStringLiteral("suppressions=" KWEL_LSAN_SUPPRESSIONS));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(kViewer, arguments);
  ViewerRun run;
  if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitCode();
  run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.errors = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels near the colour or the darker shade lines and outlines take (the
// first series' own), edge smoothing allowed for.
int pixelsOf(const QImage& image, const QColor& colour) {
  const QColor shades[] = {colour, colour.darker(125),
                           colour == kFirstSeries ? QColor(0x3A, 0x62, 0x8C) : colour};
  const auto near = [](QRgb pixel, const QColor& shade) {
    return std::abs(qRed(pixel) - shade.red()) <= 40 &&
           std::abs(qGreen(pixel) - shade.green()) <= 40 &&
           std::abs(qBlue(pixel) - shade.blue()) <= 40;
  };
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (std::any_of(std::begin(shades), std::end(shades),
                      [&](const QColor& shade) { return near(pixel, shade); }))
        ++count;
    }
  }
  return count;
}

TEST(KwelViewer, HelpAndVersion) {
  struct Case {
    const char* option;
    QByteArray expected;
  };
  const Case cases[] = {
      {"--version", QByteArray("KWEL Telemetry Decoder ") + kwel::build::kVersion + '\n'},
      {"--help", "[FILE...]"},
      {"--help", "--plot <OUT>"},
  };
  for (const Display display : {Display::Offscreen, Display::None}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.option);
      SCOPED_TRACE(display == Display::None ? "no display" : "offscreen");
      const ViewerRun run = runViewer({QString::fromLatin1(c.option)}, display);
      EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
      EXPECT_TRUE(run.output.toUtf8().contains(c.expected)) << run.output.toStdString();
    }
  }
}

TEST(KwelViewerPlot, ExitCodesAndMessages) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString old = folder.filePath(QStringLiteral("old.png"));
  const QByteArray oldBytes("the chart of the night before");
  const QString noBeacons = folder.filePath(QStringLiteral("no-beacons.kss"));
  // A frame, but no beacon in it.
  ASSERT_TRUE(writeFile(noBeacons, QByteArray("\xC0\x00hello\xC0", 8)));
  const QString missing = folder.filePath(QStringLiteral("missing.kss"));
  const QString copy = folder.filePath(QStringLiteral("copy.kss"));
  ASSERT_TRUE(QFile::copy(kPass, copy));
  const QByteArray captureBytes = contentsOf(copy);

  struct Case {
    const char* what;
    QStringList arguments;
    int exitCode;
    QStringList said;  // on standard error
    QString written;   // a file that must now hold a chart; empty for none
  };
  const QString png = folder.filePath(QStringLiteral("a.png"));
  const QString svg = folder.filePath(QStringLiteral("a.svg"));
  const QString pdf = folder.filePath(QStringLiteral("a.PDF"));
  const QString series = QStringLiteral("--series");
  const Case cases[] = {
      {"png, the grid's name", {u"--plot"_s, png, series, u"-Z SolarVolt"_s, kPass}, 0, {}, png},
      {"svg, column names, by time",
       {u"--plot"_s, svg, u"--series=minus_z_solar_volt_v,-x solarvolt"_s, u"--x"_s, u"time"_s,
        kPass},
       0,
       {},
       svg},
      {"pdf, against a parameter, two captures",
       {u"--plot"_s, pdf, series, u"+Y SolarVolt"_s, series, u"El"_s, u"--x"_s, u"Illum"_s, kPass,
        kDay},
       0,
       {},
       pdf},
      {"a capture that cannot be read",
       {u"--plot"_s, old, series, u"Illum"_s, kPass, missing},
       1,
       {missing, u"could not be read"_s, old + u" was not written"_s},
       {}},
      {"a load without beacons",
       {u"--plot"_s, old, series, u"Illum"_s, noBeacons},
       1,
       {old + u" was not written"_s, u"No beacons found in "_s + noBeacons},
       {}},
      {"an output in a folder that is not there",
       {u"--plot"_s, folder.filePath(u"none/a.png"_s), series, u"Illum"_s, kPass},
       1,
       {folder.filePath(u"none/a.png"_s), u"No such file or directory"_s},
       {}},
      {"an unknown option",
       {u"--plot"_s, old, u"--colour"_s, u"red"_s, kPass},
       2,
       {u"colour"_s},
       {}},
      {"an unknown extension",
       {u"--plot"_s, folder.filePath(u"a.gif"_s), series, u"Illum"_s, kPass},
       2,
       {u"a.gif"_s, u".png, .svg or .pdf"_s},
       {}},
      {"no --series", {u"--plot"_s, old, kPass}, 2, {u"--series"_s}, {}},
      {"no capture", {u"--plot"_s, old, series, u"Illum"_s}, 2, {u"capture"_s}, {}},
      {"an unknown name",
       {u"--plot"_s, old, series, u"Illum,Battery Voltage"_s, kPass},
       2,
       {u"\"Battery Voltage\""_s},
       {}},
      {"an unknown name on x",
       {u"--plot"_s, old, series, u"Illum"_s, u"--x"_s, u"sideways"_s, kPass},
       2,
       {u"\"sideways\""_s},
       {}},
      {"a text row", {u"--plot"_s, old, series, u"Call1"_s, kPass}, 2, {u"\"Call1\""_s}, {}},
      {"seven series",
       {u"--plot"_s, old, series, u"El,Az,Illum,-Z Temp,-X Temp,+X Temp,+Y Temp"_s, kPass},
       2,
       {u"7 parameters"_s, u"at most 6"_s},
       {}},
      {"a size too small",
       {u"--plot"_s, old, series, u"El"_s, u"--size"_s, u"99x600"_s, kPass},
       2,
       {u"99x600"_s},
       {}},
      {"a size too large",
       {u"--plot"_s, old, series, u"El"_s, u"--size"_s, u"10000x10000"_s, kPass},
       2,
       {u"10000x10000"_s, u"pixels"_s},
       {}},
      {"a size not a size",
       {u"--plot"_s, old, series, u"El"_s, u"--size"_s, u"big"_s, kPass},
       2,
       {u"\"big\""_s, u"WIDTHxHEIGHT"_s},
       {}},
      {"--series without --plot",
       {series, u"El"_s, kPass},
       2,
       {u"--series goes with --plot"_s},
       {}},
      {"--plot with --live",
       {u"--plot"_s, old, series, u"El"_s, u"--live"_s, u"127.0.0.1:1"_s},
       2,
       {u"--live"_s},
       {}},
      // Given twice, the last would win without a word; --series adds up.
      {"--plot twice",
       {u"--plot"_s, png, u"--plot"_s, old, series, u"El"_s, kPass},
       2,
       {u"--plot is given more than once"_s},
       {}},
      {"--limits twice",
       {u"--plot"_s, old, series, u"El"_s, u"--limits"_s, kPass, u"--limits"_s, kDay, kPass},
       2,
       {u"--limits is given more than once"_s},
       {}},
      {"-x and --x",
       {u"--plot"_s, old, series, u"El"_s, u"-x"_s, u"time"_s, u"--x"_s, u"beacon"_s, kPass},
       2,
       {u"-x is given more than once"_s},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFile(old, oldBytes));
    const ViewerRun run = runViewer(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    for (const QString& text : c.said)
      EXPECT_TRUE(run.errors.contains(text)) << run.errors.toStdString();
    EXPECT_EQ(contentsOf(old), oldBytes);
    EXPECT_EQ(contentsOf(copy), captureBytes);
    if (c.written.isEmpty()) continue;
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    const QByteArray image = contentsOf(c.written);
    const QByteArray magic = c.written.endsWith(u"png")   ? QByteArray("\x89PNG")
                             : c.written.endsWith(u"svg") ? QByteArray("<?xml")
                                                          : QByteArray("%PDF");
    EXPECT_TRUE(image.startsWith(magic)) << image.left(16).toStdString();
  }

  // The window's options too, before a window opens.
  const ViewerRun twice = runViewer(
      {u"--live"_s, u"127.0.0.1:1"_s, u"--save"_s, old, u"--save"_s, copy}, Display::Offscreen);
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_TRUE(twice.errors.contains(u"--save is given more than once"_s))
      << twice.errors.toStdString();

  // Onto one of the files it reads, by any name: refused before anything is
  // read, each file kept.
  const ViewerRun onto = runViewer({u"--plot"_s, copy, series, u"Illum"_s, copy});
  EXPECT_EQ(onto.exitCode, 2) << onto.errors.toStdString();
  const QString ontoPng = copy + QStringLiteral(".png");
  ASSERT_TRUE(QFile::rename(copy, ontoPng));
  const QString limits = folder.filePath(QStringLiteral("l.svg"));
  const QByteArray limitsBytes = "parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,40,60\n";
  ASSERT_TRUE(writeFile(limits, limitsBytes));
  const QString limitsLink = folder.filePath(QStringLiteral("link.pdf"));
  ASSERT_TRUE(QFile::link(limits, limitsLink));
  const QString configHome = folder.filePath(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(configHome + QStringLiteral("/kwel")));
  ASSERT_TRUE(QFile::link(limits, configHome + QStringLiteral("/kwel/limits.csv")));
  struct Onto {
    QStringList arguments;
    QString said;
  };
  const Onto ontoReadFiles[] = {
      {{u"--plot"_s, ontoPng, series, u"Illum"_s, ontoPng},
       u"the output %1 is also a capture to read"_s.arg(ontoPng)},
      {{u"--plot"_s, limits, u"--limits"_s, limits, series, u"El"_s, kPass},
       u"the output %1 is also the limits file to read"_s.arg(limits)},
      {{u"--plot"_s, limitsLink, u"--limits"_s, limits, series, u"El"_s, kPass},
       u"is also the limits file to read"_s},
      // The default limits file, which is a link to l.svg here.
      {{u"--plot"_s, limits, series, u"El"_s, kPass}, u"is also the limits file to read"_s},
  };
  for (const Onto& c : ontoReadFiles) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ViewerRun run = runViewer(c.arguments, Display::None, configHome);
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.said)) << run.errors.toStdString();
  }
  EXPECT_EQ(contentsOf(ontoPng), captureBytes);
  EXPECT_EQ(contentsOf(limits), limitsBytes);
}

TEST(KwelViewerPlot, PngHasTheSizeAndTheSeries) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString byBeacon = folder.filePath(QStringLiteral("beacon.png"));
  const QString against = folder.filePath(QStringLiteral("against.png"));
  for (const Display display : {Display::None, Display::Offscreen}) {
    SCOPED_TRACE(display == Display::None ? "no display" : "offscreen");
    const ViewerRun run =
        runViewer({u"--plot"_s, byBeacon, u"--series"_s, u"-Z SolarVolt,-Z SolarCurr"_s,
                   u"--size"_s, u"900x400"_s, kDay},
                  display);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage image(byBeacon);
    ASSERT_EQ(image.size(), QSize(900, 400));
    EXPECT_GT(pixelsOf(image, kFirstSeries), 100);
    EXPECT_GT(pixelsOf(image, kSecondSeries), 100);
  }
  // The default size, when --size is not given.
  ASSERT_EQ(runViewer({u"--plot"_s, against, u"--series"_s, u"-Z SolarVolt"_s, u"--x"_s, u"Illum"_s,
                       kDay})
                .exitCode,
            0);
  const QImage scatter(against);
  EXPECT_EQ(scatter.size(), QSize(1200, 600));
  EXPECT_GT(pixelsOf(scatter, kFirstSeries), 100);
  EXPECT_EQ(pixelsOf(scatter, kSecondSeries), 0);
}

// The limits of --limits, else of the default file, are drawn: here every
// value of -Z SolarVolt is above red_high, so its dots are red. A limits
// file that cannot be read writes nothing (exit 1, as kwel-decode); a bad
// line is named and the rest drawn.
TEST(KwelViewerPlot, DrawsTheLimitsOfTheLimitsFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QColor red(0xD0, 0x00, 0x00);
  const QString limits = folder.filePath(QStringLiteral("limits.csv"));
  ASSERT_TRUE(writeFile(limits,
                        "parameter,red_low,yellow_low,yellow_high,red_high\n"
                        "-Z SolarVolt,,,,0\n"
                        "No Such Row,1,2,3,4\n"));
  const QString png = folder.filePath(QStringLiteral("chart.png"));
  const QStringList plot{u"--plot"_s, png, u"--series"_s, u"-Z SolarVolt"_s};

  ASSERT_EQ(runViewer(plot + QStringList{kPass}).exitCode, 0);
  EXPECT_EQ(pixelsOf(QImage(png), red), 0) << "no limits without a file";

  const ViewerRun given = runViewer(plot + QStringList{u"--limits"_s, limits, kPass});
  ASSERT_EQ(given.exitCode, 0) << given.errors.toStdString();
  EXPECT_GT(pixelsOf(QImage(png), red), 100);
  EXPECT_TRUE(given.errors.contains(limits + u":3: "_s)) << given.errors.toStdString();
  EXPECT_TRUE(given.errors.contains(u"1 of its lines left out"_s)) << given.errors.toStdString();

  // The default file, as the window reads it.
  const QString config = folder.filePath(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(config + u"/kwel"_s));
  ASSERT_TRUE(QFile::copy(limits, config + u"/kwel/limits.csv"_s));
  ASSERT_TRUE(QFile::remove(png));
  ASSERT_EQ(runViewer(plot + QStringList{kPass}, Display::None, config).exitCode, 0);
  EXPECT_GT(pixelsOf(QImage(png), red), 100);

  const QByteArray drawn = contentsOf(png);
  const ViewerRun missing =
      runViewer(plot + QStringList{u"--limits"_s, folder.filePath(u"none.csv"_s), kPass});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.errors.contains(u"none.csv"_s)) << missing.errors.toStdString();
  EXPECT_EQ(contentsOf(png), drawn) << "the old image kept";
  const ViewerRun stray = runViewer({u"--limits"_s, limits, kPass});
  EXPECT_EQ(stray.exitCode, 2);
  EXPECT_TRUE(stray.errors.contains(u"--limits goes with --plot"_s)) << stray.errors.toStdString();
}

TEST(KwelViewerPlot, SvgTitleNamesTheParametersAndTheLoad) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    QStringList options;
    QString title;
  };
  const Case cases[] = {
      {{u"--series"_s, u"-Z SolarVolt,El"_s}, u"-Z SolarVolt (V), El (deg) - one-pass.kss - "_s},
      {{u"--series"_s, u"El"_s, u"--x"_s, u"minus_z_solar_volt_v"_s},
       u"El (deg) against -Z SolarVolt (V) - one-pass.kss - "_s},
  };
  const QString svg = folder.filePath(QStringLiteral("chart.svg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const ViewerRun run =
        runViewer(QStringList{u"--plot"_s, svg} + c.options + QStringList{kPass, kDay});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString text = QString::fromUtf8(contentsOf(svg));
    EXPECT_TRUE(text.contains(u"<title>"_s + c.title)) << text.left(600).toStdString();
    // The title is drawn too, in a font the platform found.
    EXPECT_TRUE(text.contains(u'>' + c.title.left(12))) << text.left(2000).toStdString();
  }
}

}  // namespace
