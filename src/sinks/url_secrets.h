// SPDX-License-Identifier: GPL-3.0-or-later
// URLs as messages may show them: a password, and the u= and p= query values
// InfluxDB reads as user and password, replaced by "***".
#pragma once

#include <QString>
#include <QStringView>

namespace kwel {

// Works on the text as given, so that a URL too broken to parse is shown
// without its secrets as well: "http://me:***@host:8086/write?db=k&p=***".
QString urlWithoutSecrets(QStringView url);

}  // namespace kwel
