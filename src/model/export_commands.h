// SPDX-License-Identifier: GPL-3.0-or-later
// The window's exports: the CSV, TLM and table files of the records shown,
// and the paths offered for the messages, the chart image and the like.
// Every file goes beside the input the records come from and never over one
// of the files they were read from.
#pragma once

#include <functional>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "model/export_file.h"
#include "model/load_session.h"
#include "model/parameter_panel.h"

namespace kwel {

class ExportCommands {
 public:
  ExportCommands(const LoadSession& session, const ParameterPanel& panel, const QLocale& locale)
      : session_(session), panel_(panel), locale_(locale) {}

  // During and after a live session its recording (empty: none) is the
  // input; the next Open makes the loaded files the input again.
  void useLiveRecording(const QString& path) {
    live_ = true;
    liveRecording_ = path;
  }
  void useLoadedFiles() { live_ = false; }

  const QString& currentInputPath() const {
    return live_ ? liveRecording_ : session_.currentInputPath();
  }
  // The files the program reads besides the load (the element file, the
  // limits file, the settings): no export is written over them either.
  void setOtherInputs(std::function<QStringList()> files) { otherInputs_ = std::move(files); }
  // The files the records come from and the other inputs: no export is
  // written over one of them.
  QStringList loadInputs() const;
  // The input's path with this extension; empty before any input.
  QString pathBesideInput(const QString& extension) const;

  ExportResult writeCsv() const;
  // The table of the panel, its banner naming slot shownBeacon of the store.
  ExportResult writeTlm(int shownBeacon) const;
  // Every beacon of the load for spreadsheets.
  ExportResult writeTable() const;
  // "no input file" is a notice: nothing went wrong, there is nothing to write.
  bool isError(const ExportResult& result) const {
    return !result.ok && !currentInputPath().isEmpty();
  }

 private:
  const LoadSession& session_;
  const ParameterPanel& panel_;
  QLocale locale_;
  bool live_ = false;
  QString liveRecording_;
  std::function<QStringList()> otherInputs_;
};

}  // namespace kwel
