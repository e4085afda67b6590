// SPDX-License-Identifier: GPL-3.0-or-later
// Station values from the orbit, and what they say about the elements.
#include "model/orbit_beacons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decode/utc_time.h"
#include "model/control_characters.h"
#include "model/counted_text.h"
#include "model/orbit_choice.h"

namespace kwel {
namespace {

constexpr std::int64_t kLoadPassMarginMs = 3600 * 1000;

// "the elements give no orbit at <when> (<reason>)"
QString noOrbitText(const QString& when, Sgp4Error error) {
  return QStringLiteral("the elements give no orbit at %1 (%2)")
      .arg(when, QString::fromLatin1(sgp4ErrorText(error)));
}

// "<what> more than 14 days from the elements' epoch (up to 30 days): old
// elements?"
QString farFromEpochText(const QString& what, std::int64_t farthestMs, const QLocale& locale) {
  return QStringLiteral(
             "%1 more than 14 days from the elements' epoch (up to %2 days): old "
             "elements?")
      .arg(what, locale.toString(std::floor(static_cast<double>(farthestMs) / kMsPerDay), 'f', 0));
}

void setStationValues(TelemetryRecord& record, const SkyPosition& position) {
  record.values[100] = position.azimuthDeg;
  record.values[101] = position.elevationDeg;
  record.values[102] = position.illuminationPct;
}

}  // namespace

int OrbitBeaconSummary::failedCount() const {
  int count = 0;
  for (const auto& [error, beacons] : failed) count += beacons;
  return count;
}

bool OrbitBeaconFill::fillStationValues(std::optional<std::int64_t> receptionMs,
                                        TelemetryRecord& record) {
  if (!receptionMs) {
    ++summary_.withoutTime;
    return false;
  }
  const SkyAnswer answer = context_.at(*receptionMs);
  if (!answer.ok()) {
    const auto known = std::find_if(summary_.failed.begin(), summary_.failed.end(),
                                    [&](const auto& entry) { return entry.first == answer.error; });
    if (known != summary_.failed.end()) {
      ++known->second;
    } else {
      summary_.failed.emplace_back(answer.error, 1);
    }
    return false;
  }
  setStationValues(record, answer.position);
  ++summary_.computed;
  if (answer.position.elevationDeg < 0) ++summary_.belowHorizon;
  const std::int64_t fromEpoch = std::llabs(*receptionMs - context_.epochUnixMs());
  if (fromEpoch > kElementsAgeWarningMs) {
    ++summary_.farFromEpoch;
    summary_.farthestFromEpochMs = std::max(summary_.farthestFromEpochMs, fromEpoch);
  }
  return true;
}

QStringList orbitBeaconProblems(const OrbitBeaconSummary& summary, const QLocale& locale) {
  QStringList texts;
  for (const auto& [error, count] : summary.failed)
    texts.append(
        QStringLiteral("%1 kept %2 station values: %3")
            .arg(countedText(count, u"beacon", u"beacons", locale),
                 count == 1 ? QStringLiteral("its") : QStringLiteral("their"),
                 noOrbitText(count == 1 ? QStringLiteral("its time") : QStringLiteral("their time"),
                             error)));
  if (summary.withoutTime > 0)
    texts.append(
        QStringLiteral("%1 without a reception time kept %2 station values")
            .arg(countedText(summary.withoutTime, u"beacon", u"beacons", locale),
                 summary.withoutTime == 1 ? QStringLiteral("its") : QStringLiteral("their")));
  if (summary.belowHorizon > 0)
    texts.append(
        QStringLiteral("%1 heard while the elements put the satellite below the "
                       "horizon: old elements, or the wrong station?")
            .arg(countedText(summary.belowHorizon, u"beacon was", u"beacons were", locale)));
  if (summary.farFromEpoch > 0)
    texts.append(
        farFromEpochText(countedText(summary.farFromEpoch, u"beacon was", u"beacons were", locale) +
                             QStringLiteral(" received"),
                         summary.farthestFromEpochMs, locale));
  return texts;
}

QStringList passSearchProblems(const PassSearchOutcome& outcome, std::int64_t epochMs,
                               const QLocale& locale) {
  QStringList texts;
  for (const NoOrbitTimes& times : outcome.noOrbit) {
    const QString when =
        outcome.orbitTimes == 0 && outcome.noOrbit.size() == 1 ? QStringLiteral("any time searched")
        : times.count == 1                                     ? orbitTimeText(times.firstMs)
                           : QStringLiteral("the times searched from %1 to %2")
                                 .arg(orbitTimeText(times.firstMs), orbitTimeText(times.lastMs));
    texts.append(noOrbitText(when, times.error));
  }
  int far = 0;
  std::int64_t farthestMs = 0;
  for (const Pass& pass : outcome.passes) {
    const std::int64_t fromEpoch =
        std::max(std::llabs(pass.aosMs - epochMs), std::llabs(pass.losMs - epochMs));
    if (fromEpoch <= kElementsAgeWarningMs) continue;
    ++far;
    farthestMs = std::max(farthestMs, fromEpoch);
  }
  if (far > 0)
    texts.append(farFromEpochText(countedText(far, u"pass lies", u"passes lie", locale), farthestMs,
                                  locale));
  return texts;
}

QString orbitBeaconDoneText(const OrbitBeaconSummary& summary, const OrbitContext& context,
                            const QLocale& locale) {
  if (summary.computed == 0) return {};
  const std::string& name = context.elements().name;
  const QString satellite =
      name.empty() ? QStringLiteral("catalogue number %1").arg(context.elements().catalogueNumber)
                   : shownText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  return QStringLiteral("Az, El and Illum of %1 computed from the elements of %2, epoch %3")
      .arg(countedText(summary.computed, u"beacon", u"beacons", locale), satellite,
           epochText(context));
}

std::vector<std::int64_t> receptionTimes(const RecordStore& store) {
  std::vector<std::int64_t> times;
  times.reserve(static_cast<std::size_t>(store.recordCount()));
  for (int n = 1; n <= store.recordCount(); ++n)
    if (const std::optional<std::int64_t> ms = stampTimeMs(store.recordAt(n)->utcStamp))
      times.push_back(*ms);
  std::sort(times.begin(), times.end());
  return times;
}

int beaconsInPass(const std::vector<std::int64_t>& times, const Pass& pass) {
  const auto first = std::lower_bound(times.begin(), times.end(), pass.aosMs);
  const auto last = std::upper_bound(first, times.end(), pass.losMs);
  return static_cast<int>(last - first);
}

std::optional<LoadPassSearch> loadPassSearch(const RecordStore& store, double minElevationDeg) {
  LoadPassSearch load;
  load.times = receptionTimes(store);
  if (load.times.empty()) return std::nullopt;

  load.search.startMs = load.times.front() - kLoadPassMarginMs;
  const double spanMs =
      static_cast<double>(load.times.back() - load.times.front() + 2 * kLoadPassMarginMs);
  load.search.spanHours = std::min(spanMs / 3600000.0, kLongestPassSearchHours);
  load.search.minElevationDeg = minElevationDeg;
  return load;
}

std::vector<LoadPass> loadPasses(const LoadPassSearch& load, const std::vector<Pass>& passes) {
  std::vector<LoadPass> listed;
  for (const Pass& pass : passes) listed.push_back({pass, beaconsInPass(load.times, pass)});
  return listed;
}

std::vector<LoadPass> passesOfLoad(const OrbitContext& context, const RecordStore& store,
                                   double minElevationDeg) {
  const std::optional<LoadPassSearch> load = loadPassSearch(store, minElevationDeg);
  if (!load) return {};
  return loadPasses(*load, context.passes(load->search));
}

}  // namespace kwel
