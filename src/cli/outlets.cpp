// SPDX-License-Identifier: GPL-3.0-or-later
// The outlets, each written on its own.
#include "cli/outlets.h"

#include "model/line_protocol.h"
#include "model/table_export.h"

namespace kwel {

bool writeOutlets(const OutletOptions& outlets, const RecordStore& store,
                  OutletRecordings& recordings, bool anyCaptureRead,
                  const std::function<bool(const QString&)>& mayWrite,
                  const std::function<bool(const QString&, const QByteArray&)>& write,
                  const NetworkParts* network) {
  bool ok = true;
  if (outlets.pcapPath && mayWrite(*outlets.pcapPath)) ok = recordings.pcap->finish() && ok;
  if (outlets.tablePath && mayWrite(*outlets.tablePath))
    ok = write(*outlets.tablePath, tableText(store)) && ok;
  if (!outlets.influxPath && !outlets.influxUrl) return ok;
  const QByteArray points = influxLines(store);
  if (outlets.influxPath && mayWrite(*outlets.influxPath))
    ok = write(*outlets.influxPath, points) && ok;
  if (outlets.influxUrl)
    ok = network->sendInflux(*outlets.influxUrl, points, store.recordCount(), anyCaptureRead) && ok;
  return ok;
}

}  // namespace kwel
