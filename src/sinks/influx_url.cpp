// SPDX-License-Identifier: GPL-3.0-or-later
// InfluxDB write URLs, judged and shown without the network.
#include "sinks/influx_url.h"

#include <QUrlQuery>

namespace kwel {

QString influxServerName(const QUrl& writeUrl) {
  return writeUrl
      .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

QString influxUrlProblem(const QUrl& url) {
  if (!url.isValid()) {
    // Qt's words go on with the whole URL, password included.
    const QString problem = url.errorString().section(QStringLiteral("; source was"), 0, 0);
    return problem.isEmpty() ? QStringLiteral("not a URL") : problem;
  }
  if (url.scheme() != u"http" && url.scheme() != u"https")
    return QStringLiteral("an http:// or https:// URL is needed");
  if (url.host().isEmpty()) return QStringLiteral("the URL names no server");
  // Anything else would do something else with the points: /query runs
  // the statement of its q=.
  if (url.path(QUrl::FullyDecoded).section(u'/', -1) != u"write")
    return QStringLiteral(
        "the URL names no write endpoint: its path must end in /write, as in "
        "http://127.0.0.1:8086/write?db=kwel");
  const QUrlQuery query(url);
  for (const QString& precision : query.allQueryItemValues(kInfluxPrecision))
    if (precision != u"ms")
      return QStringLiteral(
                 "the points carry times in milliseconds: precision=ms, or no "
                 "precision at all, not precision=%1")
          // A redirect's may be anything, of any length.
          .arg(precision.size() <= 8 ? precision : precision.left(8) + QStringLiteral("..."));
  return {};
}

QUrl influxWriteUrl(const QUrl& url) {
  QUrlQuery query(url);
  if (query.hasQueryItem(kInfluxPrecision)) return url;
  query.addQueryItem(kInfluxPrecision, QStringLiteral("ms"));
  QUrl withPrecision = url;
  withPrecision.setQuery(query);
  return withPrecision;
}

}  // namespace kwel
