// SPDX-License-Identifier: GPL-3.0-or-later
// Pass searches on threads of their own.
#include "model/background_pass_search.h"

#include <algorithm>

#include <QThread>

namespace kwel {

BackgroundPassSearch::BackgroundPassSearch(Found found) : found_(std::move(found)) {}

BackgroundPassSearch::~BackgroundPassSearch() {
  for (const Job& job : jobs_) job.stop->store(true);
  for (const Job& job : jobs_) {
    job.thread->wait();
    delete job.thread;
  }
}

void BackgroundPassSearch::start(const OrbitContext& context, const PassSearch& search) {
  cancel();
  const std::uint64_t id = ++latest_;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The copy of the context is made here, on this thread: the search's
  // thread is the only one to use it.
  QThread* thread = QThread::create([this, id, stop, context, search] {
    PassSearchOutcome outcome =
        context.searchPasses(search, [&stop] { return stop->load(std::memory_order_relaxed); });
    if (stop->load()) return;
    // This object waits for the thread before it goes, so it is still there;
    // an answer not yet handled by then goes with it.
    QMetaObject::invokeMethod(
        &receiver_, [this, id, outcome = std::move(outcome)] { deliver(id, outcome); },
        Qt::QueuedConnection);
  });
  QObject::connect(thread, &QThread::finished, &receiver_, [this, thread] { forget(thread); });
  jobs_.push_back({thread, stop});
  searching_ = true;
  thread->start(QThread::LowPriority);
}

void BackgroundPassSearch::cancel() {
  for (const Job& job : jobs_) job.stop->store(true);
  searching_ = false;
}

void BackgroundPassSearch::deliver(std::uint64_t id, const PassSearchOutcome& outcome) {
  // A search stopped after it had ended still has its answer on the way.
  if (id != latest_ || !searching_) return;
  searching_ = false;
  if (found_) found_(outcome);
}

void BackgroundPassSearch::forget(QThread* thread) {
  const auto job = std::find_if(jobs_.begin(), jobs_.end(),
                                [thread](const Job& entry) { return entry.thread == thread; });
  if (job == jobs_.end()) return;
  jobs_.erase(job);
  thread->wait();
  delete thread;
}

}  // namespace kwel
