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
  const QUrlQuery query(url);
  if (query.hasQueryItem(kInfluxPrecision) && query.queryItemValue(kInfluxPrecision) != u"ms")
    return QStringLiteral(
               "the points carry times in milliseconds: precision=ms, or no "
               "precision at all, not precision=%1")
        .arg(query.queryItemValue(kInfluxPrecision));
  return {};
}

}  // namespace kwel
