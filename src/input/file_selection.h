// The selection list of capture files and the batch load that decodes it:
// every file of one Open, in order, into one store.
#pragma once

#include <filesystem>
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "decode_listener.h"
#include "input_file.h"
#include "record_store.h"

namespace kwel {

// The path as the file system spells it, for any characters the name holds.
std::filesystem::path toFilesystemPath(const QString& path);

struct UnreadableFile {
  QString path;
  QString reason;               // the system's words, e.g. "No such file or directory"
  bool notRegularFile = false;  // refused unopened; no reason then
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

  // Decodes every file of the selection, in order, as one load; with
  // FileKinds::RegularOnly anything but a regular file is passed over unopened.
  LoadOutcome loadSelectedFiles(RecordStore& store, DecodeListener& listener,
                                const FileStarting& fileStarting, FileKinds kinds = FileKinds::Any);

 private:
  QStringList selection_;
  QString currentInputPath_;
};

}  // namespace kwel
