// SPDX-License-Identifier: GPL-3.0-or-later
// The load of capture files: the selection, the files read in order into one
// store, and its problems worded for every outlet.
#include <cmath>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "decode/utc_time.h"
#include "frame_fixtures.h"
#include "model/csv_export.h"
#include "model/line_protocol.h"
#include "model/load_session.h"
#include "model/orbit_choice.h"
#include "model/parameter_panel.h"
#include "model/table_export.h"
#include "model/tlm_export.h"

namespace kwel::test {
namespace {

Bytes stamp(std::string_view time) {
  return kissFrame(stationContent(std::string(time) + " UTC;1;2;3"));
}

Bytes beacon() {
  return kissFrame(beaconContent());
}

class LoadSessionTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const Bytes& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  QTemporaryDir dir;
  RecordingListener listener;
  LoadSession session;
};

TEST_F(LoadSessionTest, ConfirmedChoiceReplacesAnEmptyOneKeeps) {
  const QStringList first{QStringLiteral("/a.kss"), QStringLiteral("/b.kss")};
  session.replaceSelection(first);
  EXPECT_EQ(session.selection(), first);
  session.replaceSelection({});
  EXPECT_EQ(session.selection(), first);
  session.replaceSelection({QStringLiteral("/c.kss")});
  EXPECT_EQ(session.selection(), QStringList{QStringLiteral("/c.kss")});
  EXPECT_TRUE(session.currentInputPath().isEmpty());
}

TEST_F(LoadSessionTest, FilesAreReadInOrderAsOneLoad) {
  const QStringList files{write(QStringLiteral("a.kss"), concat({stamp("first"), beacon()})),
                          write(QStringLiteral("b.kss"), concat({beacon(), beacon()})),
                          write(QStringLiteral("c.kss"), concat({stamp("third"), beacon()}))};
  session.replaceSelection(files);
  QStringList announced;
  QStringList currentWhenAnnounced;
  const LoadOutcome outcome = session.load(listener, [&](const QString& path) {
    announced.append(path);
    currentWhenAnnounced.append(session.currentInputPath());
    return true;
  });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_TRUE(outcome.unreadable.isEmpty());
  EXPECT_EQ(announced, files);
  EXPECT_EQ(currentWhenAnnounced, files);
  EXPECT_EQ(session.currentInputPath(), files[2]);
  ASSERT_EQ(session.store().recordCount(), 4);
  // One load: the stamp of the first file still stands in the second.
  EXPECT_EQ(session.store().recordAt(2)->utcStamp, "first UTC");
  EXPECT_EQ(session.store().recordAt(4)->utcStamp, "third UTC");
  EXPECT_EQ(listener.of("stamp"), (std::vector<std::string>{"first UTC", "third UTC"}));
}

TEST_F(LoadSessionTest, UnreadableFileIsReportedAndTheNextOneIsRead) {
  const QString missing = dir.filePath(QStringLiteral("missing.kss"));
  const QString present = write(QStringLiteral("present.kss"), beacon());
  session.replaceSelection({missing, present});
  const LoadOutcome outcome = session.load(listener);
  ASSERT_EQ(outcome.unreadable.size(), 1);
  EXPECT_EQ(outcome.unreadable[0].path, missing);
  EXPECT_EQ(outcome.unreadable[0].reason, QStringLiteral("No such file or directory"));
  EXPECT_EQ(outcome.filesRead, 1);
  EXPECT_TRUE(outcome.lastFileRead);
  EXPECT_EQ(session.problemTexts(QLocale::c()),
            QStringList{missing + QStringLiteral(" could not be read: No such file or directory")});
  EXPECT_EQ(session.store().recordCount(), 1);
  // Each file, readable or not, ends with the listener's end-of-file call.
  EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "finished"), 2);
}

TEST_F(LoadSessionTest, StopsWhereTheCallerOrTheListenerSaysSo) {
  const Bytes twoBeacons = concat({beacon(), stamp("x"), beacon()});
  const QStringList files{write(QStringLiteral("a.kss"), twoBeacons),
                          write(QStringLiteral("b.kss"), twoBeacons)};
  session.replaceSelection(files);

  // The caller refuses the second file.
  LoadOutcome outcome =
      session.load(listener, [&](const QString& path) { return path != files[1]; });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(session.store().recordCount(), 2);
  EXPECT_EQ(session.currentInputPath(), files[1]);

  // The listener stops inside the first file; the second is never opened.
  RecordingListener stopping;
  stopping.stopAfterFrames = 1;
  outcome = session.load(stopping);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(session.store().recordCount(), 1);
  EXPECT_EQ(std::count(stopping.events.begin(), stopping.events.end(), "started"), 1);
}

TEST_F(LoadSessionTest, NamesBeyondAsciiAreFound) {
  const QString path = write(QStringLiteral("Überflug ä 2014.kss"), beacon());
  EXPECT_TRUE(std::filesystem::exists(toFilesystemPath(path)));
  session.replaceSelection({path});
  const LoadOutcome outcome = session.load(listener);
  EXPECT_TRUE(outcome.unreadable.isEmpty());
  EXPECT_EQ(session.store().recordCount(), 1);
}

TEST_F(LoadSessionTest, EveryLoadStartsEmptyAndSaysHowManyBeaconsWereLeftOut) {
  const Bytes one = beacon();
  Bytes full;
  for (int i = 0; i < RecordStore::kCapacity + 1; ++i)
    full.insert(full.end(), one.begin(), one.end());
  const QString path = write(QStringLiteral("full.kss"), full);
  session.replaceSelection({path});
  session.load(listener);
  EXPECT_EQ(session.store().recordCount(), RecordStore::kCapacity);
  EXPECT_EQ(session.problemTexts(QLocale::c()),
            QStringList{QStringLiteral("1 beacon beyond the first 10000 was left out")});
  session.load(listener);
  EXPECT_EQ(session.store().droppedCount(), 1) << "not 2: a load starts empty";

  struct Case {
    int count;
    QLocale locale;
    QString text;
  };
  const Case cases[] = {
      {2, QLocale::c(), QStringLiteral("2 beacons beyond the first 10000 were left out")},
      {1234, QLocale(QLocale::German),
       QStringLiteral("1.234 beacons beyond the first 10.000 were left out")},
  };
  for (const Case& c : cases) EXPECT_EQ(leftOutText(c.count, LeftOut::Beacons, c.locale), c.text);
}

TEST_F(LoadSessionTest, ReceptionTimesBeyond9999AndOverlongFramesAreSaid) {
  const Bytes badTime = kissFrame(timeStampContent(253'402'300'800'000));
  const Bytes overlong = concat({{kFend, 0}, Bytes(kMaxFrameBytes + 1, 0x41), {kFend}});
  const QString one = write(QStringLiteral("one.kss"), concat({badTime, overlong, beacon()}));
  const QString two = write(QStringLiteral("two.kss"), concat({badTime, overlong, overlong}));
  session.replaceSelection({one});
  session.load(listener);
  EXPECT_EQ(session.problemTexts(QLocale::c()),
            (QStringList{QStringLiteral("1 time stamp beyond the year 9999 was passed over"),
                         QStringLiteral("1 frame over 64 KiB was dropped")}));
  session.replaceSelection({one, two});
  session.load(listener);
  EXPECT_EQ(session.outcome().counts.beacons, 1);
  EXPECT_EQ(session.problemTexts(QLocale::c()),
            (QStringList{QStringLiteral("2 time stamps beyond the year 9999 were passed over"),
                         QStringLiteral("3 frames over 64 KiB were dropped")}));
}

}  // namespace
}  // namespace kwel::test

namespace kwel::test {
namespace {

// Network text among captures: its beacons join the load, and what could not
// be read of it is said once per finding, with the file's name.
TEST_F(LoadSessionTest, NetworkTextJoinsTheLoadAndItsProblemsAreNoted) {
  const Bytes lines = bytesOf(networkLine("2014-01-19 10:54:15", beaconContent()) +
                              "2014-01-19 10:54:16|ABC\n2014-01-19 10:54:17|XY\n");
  const Bytes json = bytesOf("[{\"frame\": \"" + hexDigits(beaconContent(), 1) +
                             "\", \"timestamp\": \"2014-01-19T10:54:18Z\"}, 3");
  const QStringList files{write(QStringLiteral("a.kss"), beacon()),
                          write(QStringLiteral("frames.txt"), lines),
                          write(QStringLiteral("frames.json"), json)};
  session.replaceSelection(files);
  const LoadOutcome& outcome = session.load(listener);
  EXPECT_TRUE(outcome.unreadable.isEmpty());
  EXPECT_EQ(outcome.filesRead, 3);
  EXPECT_EQ(session.store().recordCount(), 3);
  EXPECT_EQ(session.store().recordAt(3)->utcStamp, "2014-01-19 10:54:18.000 UTC");
  const QString txt = QDir::toNativeSeparators(files[1]);
  const QString js = QDir::toNativeSeparators(files[2]);
  EXPECT_EQ(session.problemTexts(QLocale::c()),
            (QStringList{txt + QStringLiteral(": 2 lines could not be read"),
                         js + QStringLiteral(": 1 object could not be read"),
                         js + QStringLiteral(": the file ends inside its JSON array")}));
}

TEST(FileNotes, OnePerFinding) {
  FileReadResult result;
  EXPECT_FALSE(hasFileNotes(result));
  EXPECT_TRUE(fileNotes(QStringLiteral("c.kss"), result).isEmpty());
  result.networkTextWithFend = true;
  EXPECT_TRUE(hasFileNotes(result));
  EXPECT_EQ(fileNotes(QStringLiteral("c.kss"), result),
            QStringList{QStringLiteral(
                "c.kss: holds FEND bytes, so it was read as a capture, not as network text")});
  result = {};
  result.kind = InputKind::NetworkLines;
  result.skippedEntries = 12345;
  EXPECT_EQ(fileNotes(QStringLiteral("f.txt"), result, QLocale(QLocale::German)),
            QStringList{QStringLiteral("f.txt: 12.345 lines could not be read")});
  result.skippedEntries = 1;
  EXPECT_EQ(fileNotes(QStringLiteral("f.txt"), result),
            QStringList{QStringLiteral("f.txt: 1 line could not be read")});
}

// A beacon given Az, El and Illum by the orbit is written, in every output,
// exactly as a station frame that gives the same values writes it: angles
// with one decimal, illumination in whole percent.
TEST_F(LoadSessionTest, AComputedBeaconIsWrittenAsAStationFrameGivesItsValues) {
  OrbitReading orbit =
      readOrbitChoice({QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"), {}, QStringLiteral("JO62qm")});
  ASSERT_TRUE(orbit.ok()) << orbit.elementError.toStdString();
  constexpr std::int64_t kHeardMs = 1'792'228'110'250;  // 2026-10-17 09:08:30.250 UTC, in a pass
  const SkyAnswer sky = orbit.context->at(kHeardMs);
  ASSERT_TRUE(sky.ok());
  const SkyPosition& at = sky.position;
  ASSERT_GT(at.elevationDeg, 10);
  ASSERT_NE(at.azimuthDeg * 10, std::round(at.azimuthDeg * 10)) << "a value with more decimals";

  // The station frame a station would have sent at that time.
  char stamp[kStampTextLength];
  const std::string time(stamp, static_cast<std::size_t>(writeStampText(kHeardMs, stamp)));
  char values[96];
  std::snprintf(values, sizeof values, ";%.1f;%.1f;%.0f", at.azimuthDeg, at.elevationDeg,
                at.illuminationPct);
  const QString received = write(QStringLiteral("received.kss"),
                                 concat({kissFrame(stationContent(time + values)), beacon()}));
  const QString computed = write(QStringLiteral("computed.kss"),
                                 concat({kissFrame(timeStampContent(kHeardMs)), beacon()}));

  session.replaceSelection({received});
  session.load(listener);
  ASSERT_EQ(session.store().recordAt(1)->stationOrigin, StationOrigin::Station);
  RecordStore receivedStore = session.store();
  session.setOrbit(orbit.context);
  session.replaceSelection({computed});
  session.load(listener);
  const RecordStore& computedStore = session.store();
  ASSERT_EQ(computedStore.recordAt(1)->stationOrigin, StationOrigin::Orbit);

  const auto panelOf = [](const RecordStore& store) {
    ParameterPanel panel(QLocale::c());
    panel.resetParameterPanel();
    panel.showRecord(store, 1);
    return panel;
  };
  struct Output {
    const char* name;
    std::function<QByteArray(const RecordStore&)> text;
  };
  const Output outputs[] = {
      {"panel",
       [&](const RecordStore& store) {
         const ParameterPanel panel = panelOf(store);
         return QStringList{panel.row(100).valueText, panel.row(101).valueText,
                            panel.row(102).valueText}
             .join(u' ')
             .toUtf8();
       }},
      {"TLM",
       [&](const RecordStore& store) {
         return tlmText(tlmRows(panelOf(store)), tlmBeacon(store, 1));
       }},
      {"CSV", [](const RecordStore& store) { return csvLine(*store.recordAt(1), '.'); }},
      // Where the values came from is the one thing the table tells apart.
      {"table",
       [](const RecordStore& store) { return tableText(store).replace(",orbit,", ",station,"); }},
      {"line protocol", [](const RecordStore& store) { return influxLines(store); }},
  };
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    EXPECT_EQ(output.text(computedStore).toStdString(), output.text(receivedStore).toStdString());
  }
  EXPECT_EQ(computedStore.recordAt(1)->values, receivedStore.recordAt(1)->values);
}

}  // namespace
}  // namespace kwel::test
