// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs a run plans from its options, and the clashes it refuses
// before anything is read.
#include "cli/output_plan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kwel {
namespace {

Options fromFiles(QStringList captures) {
  Options options;
  options.captures = std::move(captures);
  return options;
}

Options live() {
  Options options;
  options.live = LiveSource{};
  return options;
}

TEST(CsvOutput, GoesWhereTheOtherOutputsLeaveItRoom) {
  struct Case {
    const char* what;
    Options options;
    std::optional<QString> csv;
  };
  Options named = fromFiles({QStringLiteral("a.kss")});
  named.csvPath = QStringLiteral("out.csv");
  Options tlm = fromFiles({QStringLiteral("a.kss")});
  tlm.tlmPath = QStringLiteral("-");
  Options messages = fromFiles({QStringLiteral("a.kss")});
  messages.messages = true;
  Options table = fromFiles({QStringLiteral("a.kss")});
  table.outlets.tablePath = QStringLiteral("t.csv");
  Options server = fromFiles({QStringLiteral("a.kss")});
  server.outlets.influxUrl = QUrl(QStringLiteral("http://127.0.0.1:8086/write?db=kwel"));
  Options check = fromFiles({QStringLiteral("a.kss")});
  check.checkLimits = true;
  Options liveCheck = live();
  liveCheck.checkLimits = true;
  Options liveMessages = live();
  liveMessages.messages = true;
  Options liveServer = live();
  liveServer.outlets.influxUrl = server.outlets.influxUrl;
  Options liveNamed = live();
  liveNamed.messages = true;
  liveNamed.csvPath = QStringLiteral("live.csv");
  const Case cases[] = {
      {"beside the last capture", fromFiles({QStringLiteral("a.kss"), QStringLiteral("d/b.kss")}),
       QStringLiteral("d/b.csv")},
      {"named", named, QStringLiteral("out.csv")},
      {"not with --tlm", tlm, std::nullopt},
      {"not with --messages", messages, std::nullopt},
      {"not with an outlet", table, std::nullopt},
      {"not with a server", server, std::nullopt},
      {"not with --check-limits", check, std::nullopt},
      {"live: standard output", live(), QStringLiteral("-")},
      {"live: not with --messages", liveMessages, std::nullopt},
      {"live: not with a server", liveServer, std::nullopt},
      {"live: not with --check-limits", liveCheck, std::nullopt},
      {"live: named beside --messages", liveNamed, QStringLiteral("live.csv")},
  };
  for (const Case& c : cases) EXPECT_EQ(csvOutput(c.options), c.csv) << c.what;
}

TEST(OutputClash, RefusesOutputsThatSpoilEachOtherOrAFileRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("pass.kss"));
  const QString out = dir.filePath(QStringLiteral("out.csv"));
  const QString link = dir.filePath(QStringLiteral("link.csv"));
  const QString elements = dir.filePath(QStringLiteral("kwel.tle"));
  const QString limits = dir.filePath(QStringLiteral("limits.csv"));
  const QString limitsLink = dir.filePath(QStringLiteral("l.csv"));
  for (const QString& path : {capture, out, elements, limits}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(out, link));
  ASSERT_TRUE(QFile::link(limits, limitsLink));
  const QString shownOut = QDir::toNativeSeparators(out);
  struct Case {
    QList<NamedOutput> outputs;
    std::optional<QString> clash;
  };
  const QString dash = QStringLiteral("-");
  const Case cases[] = {
      {{{QStringLiteral("--csv"), out}, {QStringLiteral("--tlm"), dash}}, std::nullopt},
      {{{QStringLiteral("--csv"), dash}, {QStringLiteral("--messages"), dash}},
       QStringLiteral("only one output can go to standard output, not --csv and --messages")},
      {{{QStringLiteral("--csv"), out}, {QStringLiteral("--table"), link}},
       QStringLiteral("--csv and --table would both write %1").arg(shownOut)},
      {{{QStringLiteral("--pcap"), capture}},
       QStringLiteral("the output %1 is also a capture to read")
           .arg(QDir::toNativeSeparators(capture))},
      {{{QStringLiteral("--csv"), elements}},
       QStringLiteral("the output %1 is also the element file to read")
           .arg(QDir::toNativeSeparators(elements))},
      {{{QStringLiteral("--save"), limitsLink}},
       QStringLiteral("the output %1 is also the limits file to read")
           .arg(QDir::toNativeSeparators(limitsLink))},
  };
  const QList<ReadFile> inputs{{QStringLiteral("a capture"), capture},
                               {QStringLiteral("the element file"), elements},
                               {QStringLiteral("the limits file"), limits}};
  for (const Case& c : cases) EXPECT_EQ(outputClash(c.outputs, inputs), c.clash);
}

TEST(ReadFiles, NameEveryFileTheRunReads) {
  Options options = fromFiles({QStringLiteral("a.kss"), QStringLiteral("b.kss")});
  options.orbit.elementPath = QStringLiteral("kwel.tle");
  options.checkLimits = true;
  options.limitsPath = QStringLiteral("l.csv");
  QStringList files;
  for (const ReadFile& file : readFiles(options)) files.append(file.role + u'=' + file.path);
  EXPECT_EQ(files.join(u' '), QStringLiteral("a capture=a.kss a capture=b.kss the element "
                                             "file=kwel.tle the limits file=l.csv"));
}

TEST(PlannedOutputs, NameEveryOutputWithItsOption) {
  Options options = fromFiles({QStringLiteral("a.kss")});
  options.tlmPath = QStringLiteral("a.tlm");
  options.messages = true;
  options.outlets.pcapPath = QStringLiteral("a.pcap");
  options.outlets.influxPath = QStringLiteral("a.lp");
  options.outlets.tablePath = QStringLiteral("a.table.csv");
  QStringList planned;
  for (const NamedOutput& output : plannedOutputs(options))
    planned.append(output.option + u'=' + output.path);
  EXPECT_EQ(planned.join(u' '),
            QStringLiteral("--tlm=a.tlm --messages=- --pcap=a.pcap --influx=a.lp "
                           "--table=a.table.csv"));
}

}  // namespace
}  // namespace kwel
