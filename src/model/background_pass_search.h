// SPDX-License-Identifier: GPL-3.0-or-later
// Pass searches off the thread that asks for them, so that a window stays
// responsive while one runs for seconds: each runs on a thread of its own
// with its own copy of the orbit, and a newer search stops the one under
// way, whose answer is then never given.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "orbit/orbit_context.h"

class QThread;

namespace kwel {

class BackgroundPassSearch {
 public:
  using Found = std::function<void(const PassSearchOutcome& outcome)>;

  // `found` gets the latest search's outcome on the thread that made this
  // object, from its event loop.
  explicit BackgroundPassSearch(Found found);
  // Stops the searches under way and waits for them, which look at their
  // stop between samples: milliseconds.
  ~BackgroundPassSearch();
  BackgroundPassSearch(const BackgroundPassSearch&) = delete;
  BackgroundPassSearch& operator=(const BackgroundPassSearch&) = delete;

  // Starts a search on a copy of the context; one under way is stopped.
  void start(const OrbitContext& context, const PassSearch& search);
  // Stops the search under way: no outcome comes.
  void cancel();
  // A search has started and its outcome has not come yet.
  bool isSearching() const { return searching_; }

 private:
  struct Job {
    QThread* thread = nullptr;
    std::shared_ptr<std::atomic<bool>> stop;
  };
  void deliver(std::uint64_t id, const PassSearchOutcome& outcome);
  void forget(QThread* thread);

  // Where the answers and the ends of the threads are handled.
  QObject receiver_;
  Found found_;
  // Those under way and those stopped but not yet ended.
  std::vector<Job> jobs_;
  std::uint64_t latest_ = 0;
  bool searching_ = false;
};

}  // namespace kwel
