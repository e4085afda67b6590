// SPDX-License-Identifier: GPL-3.0-or-later
// The pass a live session counts down to, searched for off the window's
// thread and kept until its LOS, so that the status can be told every
// second for nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "model/background_pass_search.h"
#include "orbit/orbit_context.h"

namespace kwel {

class LivePassStatus {
 public:
  // No pass found is looked for again after this long.
  static constexpr std::int64_t kNoPassRetryMs = 3600 * 1000;

  // `searched` is called, from the event loop, when a search has ended.
  LivePassStatus(const OrbitContext& context, double minElevationDeg,
                 std::function<void()> searched = {});

  // "next pass in 01:23:45, max 34°", "in pass, LOS in 05:12", "no pass in
  // the next 48 hours", or "searching for the next pass" until the search
  // has ended.
  QString textAt(std::int64_t nowMs);
  // How often the pass has been searched for: once per pass.
  int searches() const { return searches_; }
  bool isSearching() const { return search_.isSearching(); }

 private:
  void found(const PassSearchOutcome& outcome);

  OrbitContext context_;
  double minElevationDeg_;
  std::function<void()> searched_;
  std::optional<Pass> pass_;
  std::optional<std::int64_t> searchedAtMs_;
  int searches_ = 0;
  BackgroundPassSearch search_;
};

}  // namespace kwel
