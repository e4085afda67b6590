// SPDX-License-Identifier: GPL-3.0-or-later
// The live countdown to the next pass.
#include "model/live_pass_status.h"

namespace kwel {

namespace {

constexpr double kLookAheadHours = 48;

}  // namespace

LivePassStatus::LivePassStatus(const OrbitContext& context, double minElevationDeg,
                               std::function<void()> searched)
    : context_(context),
      minElevationDeg_(minElevationDeg),
      searched_(std::move(searched)),
      search_([this](const PassSearchOutcome& outcome) { found(outcome); }) {}

QString LivePassStatus::textAt(std::int64_t nowMs) {
  std::optional<PassStatus> status = pass_ ? passStatusAt(*pass_, nowMs) : std::nullopt;
  // A search that found nothing is not repeated every second; a clock set
  // back far is searched again.
  const bool searchDue = !searchedAtMs_ || nowMs < *searchedAtMs_ ||
                         (pass_ ? !status : nowMs - *searchedAtMs_ >= kNoPassRetryMs);
  if (!status && searchDue) {
    pass_.reset();
    search_.start(context_, {nowMs, kLookAheadHours, minElevationDeg_});
    searchedAtMs_ = nowMs;
    ++searches_;
  }
  if (status) return QString::fromStdString(passStatusText(*status));
  if (search_.isSearching()) return QStringLiteral("searching for the next pass");
  return QStringLiteral("no pass in the next %1 hours").arg(kLookAheadHours);
}

void LivePassStatus::found(const PassSearchOutcome& outcome) {
  if (!outcome.passes.empty()) pass_ = outcome.passes.front();
  if (searched_) searched_();
}

}  // namespace kwel
