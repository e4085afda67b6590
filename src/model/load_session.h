// SPDX-License-Identifier: GPL-3.0-or-later
// One load: the capture files of one Open (or of one kwel-decode run), the
// store they are decoded into, and what went wrong, worded once for the
// window and the command line alike.
#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "decode/capture_reader.h"
#include "decode/decode_listener.h"
#include "decode/input_file.h"
#include "decode/record_store.h"
#include "model/file_names.h"
#include "model/file_notes.h"
#include "model/orbit_beacons.h"

namespace kwel {

struct UnreadableFile {
  QString path;
  QString reason;               // the system's words, e.g. "No such file or directory"
  bool notRegularFile = false;  // refused unopened; no reason then
  bool noFrames = false;        // read, but neither a capture nor network frames
};

struct LoadOutcome {
  int filesRead = 0;          // files read to their end, frames found in them
  bool lastFileRead = false;  // the last file handed to the reader was read so
  QList<UnreadableFile> unreadable;
  QList<NotedFile> noted;  // files read with something to say (fileNotes)
  bool stopped = false;    // the listener or the caller asked to stop
  LoadCounts counts;       // what the files held, over all of them
};

// "<path> could not be read: <reason>", "<path> is not a regular file" or
// "no frames found in <path>: ...", the path as the system writes it.
QString unreadableText(const UnreadableFile& file);
// "No beacons found in <path>", or for several files their names (the
// first few of them).
QString noBeaconsText(const QStringList& paths, const QLocale& locale);
// "N beacons beyond the first 10000 were left out" (one: singular); a load
// keeps at most that many of either.
enum class LeftOut { Beacons, Messages };
QString leftOutText(int count, LeftOut what, const QLocale& locale);

class LoadSession {
 public:
  // Told each path before its file is read; returning false stops the load
  // there (the program is closing).
  using FileStarting = std::function<bool(const QString& path)>;

  RecordStore& store() { return store_; }
  const RecordStore& store() const { return store_; }

  // A confirmed choice replaces the list; an empty one leaves it as it is.
  void replaceSelection(const QStringList& paths);
  const QStringList& selection() const { return selection_; }
  // Elements and a station for the next loads: beacons without station
  // frame values get theirs from the orbit. None: they stay as read. Not
  // while a load runs.
  void setOrbit(const std::optional<OrbitContext>& context);
  const OrbitContext* orbit() const { return orbitFill_ ? &orbitFill_->context() : nullptr; }
  // What the orbit did in the last load; nullptr without an orbit.
  const OrbitBeaconSummary* orbitSummary() const {
    return orbitFill_ ? &orbitFill_->summary() : nullptr;
  }

  // The file most recently handed to the reader; empty until the first load.
  const QString& currentInputPath() const { return currentInputPath_; }

  // Empties the store and decodes every file of the selection, in order, as
  // one load; with FileKinds::RegularOnly anything but a regular file is
  // passed over unopened.
  const LoadOutcome& load(DecodeListener& listener, const FileStarting& fileStarting = {},
                          FileKinds kinds = FileKinds::Any);
  const LoadOutcome& outcome() const { return outcome_; }
  // The last load's problems, one text each: unreadable files in their
  // order, the notes of files read, the beacons left out, then what the
  // orbit met (orbitBeaconProblems).
  QStringList problemTexts(const QLocale& locale) const;
  // The files of the last load's selection that were read, in its order
  // (after a load that was not stopped).
  QStringList filesRead() const;

 private:
  RecordStore store_;
  QStringList selection_;
  QString currentInputPath_;
  LoadOutcome outcome_;
  std::optional<OrbitBeaconFill> orbitFill_;
};

}  // namespace kwel
