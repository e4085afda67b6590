// SPDX-License-Identifier: GPL-3.0-or-later
// Secrets out of URLs, on the text itself.
#include "sinks/url_secrets.h"

namespace kwel {
namespace {

const QString kHidden = QStringLiteral("***");

}  // namespace

QString urlWithoutSecrets(QStringView url) {
  // The authority ends at the path, the query or the fragment; a password
  // may hold a "/" its writer did not encode, so the last "@" before the
  // query decides.
  const qsizetype schemeEnd = url.indexOf(u"://");
  const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
  qsizetype queryStart = url.indexOf(u'?', authorityStart);
  const qsizetype fragmentStart = url.indexOf(u'#', authorityStart);
  if (queryStart < 0 || (fragmentStart >= 0 && fragmentStart < queryStart))
    queryStart = fragmentStart;
  const qsizetype userEnd = url.left(queryStart < 0 ? url.size() : queryStart).lastIndexOf(u'@');

  QString out;
  out.reserve(url.size());
  qsizetype at = 0;
  if (userEnd > authorityStart) {
    const qsizetype colon = url.indexOf(u':', authorityStart);
    if (colon >= 0 && colon < userEnd) {
      out += url.mid(0, colon + 1);
      out += kHidden;
      at = userEnd;
    }
  }
  if (queryStart < 0 || url[queryStart] != u'?') {
    out += url.mid(at);
    return out;
  }
  out += url.mid(at, queryStart + 1 - at);
  at = queryStart + 1;
  const qsizetype queryEnd = fragmentStart > queryStart ? fragmentStart : url.size();
  while (at < queryEnd) {
    qsizetype itemEnd = url.indexOf(u'&', at);
    if (itemEnd < 0 || itemEnd > queryEnd) itemEnd = queryEnd;
    const QStringView item = url.mid(at, itemEnd - at);
    if (item.startsWith(u"u=") || item.startsWith(u"p=")) {
      out += item.left(2);
      out += kHidden;
    } else {
      out += item;
    }
    at = itemEnd;
    if (at < queryEnd) out += u'&';
    ++at;
  }
  if (queryEnd < url.size()) out += url.mid(queryEnd);
  return out;
}

}  // namespace kwel
