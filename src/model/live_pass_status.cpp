// SPDX-License-Identifier: GPL-3.0-or-later
// The live countdown to the next pass.
#include "model/live_pass_status.h"

namespace kwel {

namespace {

constexpr double kLookAheadHours = 48;

}  // namespace

QString LivePassStatus::textAt(std::int64_t nowMs) {
  std::optional<PassStatus> status = pass_ ? passStatusAt(*pass_, nowMs) : std::nullopt;
  // A search that found nothing is not repeated every second; a clock set
  // back far is searched again.
  const bool searchDue = !searchedAtMs_ || nowMs < *searchedAtMs_ ||
                         (pass_ ? !status : nowMs - *searchedAtMs_ >= kNoPassRetryMs);
  if (!status && searchDue) {
    pass_ = context_.currentOrNextPass(nowMs, minElevationDeg_, kLookAheadHours);
    searchedAtMs_ = nowMs;
    ++searches_;
    status = pass_ ? passStatusAt(*pass_, nowMs) : std::nullopt;
  }
  if (!status) return QStringLiteral("no pass in the next %1 hours").arg(kLookAheadHours);
  return QString::fromStdString(passStatusText(*status));
}

}  // namespace kwel
