// The selection list of capture files and the batch load that decodes it:
// every file of one Open, in order, into one store.
#pragma once

#include <filesystem>
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "decode/decode_listener.h"
#include "model/file_names.h"
#include "decode/record_store.h"

namespace kwel {

struct UnreadableFile {
  QString path;
  QString reason;  // the system's words, e.g. "No such file or directory"
};

struct LoadOutcome {
  QList<UnreadableFile> unreadable;
  bool stopped = false;  // the listener or the caller asked to stop
};

class FileSelection {
 public:
  // Told each path before its file is read; returning false stops the load
  // there (the program is closing).
  using FileStarting = std::function<bool(const QString& path)>;

  // A confirmed choice replaces the list; an empty one leaves it as it is.
  void replaceSelection(const QStringList& paths);
  const QStringList& selection() const { return selection_; }
  // The file most recently handed to the reader; empty until the first load.
  const QString& currentInputPath() const { return currentInputPath_; }

  // Decodes every file of the selection, in order, as one load.
  LoadOutcome loadSelectedFiles(RecordStore& store, DecodeListener& listener,
                                const FileStarting& fileStarting);

 private:
  QStringList selection_;
  QString currentInputPath_;
};

}  // namespace kwel
