// SPDX-License-Identifier: GPL-3.0-or-later
// The window's exports, written beside the input of the records shown.
#include "model/export_commands.h"

#include "model/csv_export.h"
#include "model/table_export.h"
#include "model/tlm_export.h"

namespace kwel {

QStringList ExportCommands::loadInputs() const {
  QStringList inputs = session_.selection();
  if (live_ && !liveRecording_.isEmpty()) inputs.append(liveRecording_);
  if (otherInputs_) inputs.append(otherInputs_());
  return inputs;
}

QString ExportCommands::pathBesideInput(const QString& extension) const {
  const QString& input = currentInputPath();
  return input.isEmpty() ? QString() : exportPath(input, extension);
}

ExportResult ExportCommands::writeCsv() const {
  return exportCsv(currentInputPath(), panelNames(panel_), session_.store(), locale_, loadInputs());
}

ExportResult ExportCommands::writeTlm(int shownBeacon) const {
  const std::vector<TlmRow> rows = tlmRows(panel_);
  return exportTlm(currentInputPath(), rows, tlmBeacon(session_.store(), shownBeacon),
                   loadInputs());
}

ExportResult ExportCommands::writeTable() const {
  return exportTable(currentInputPath(), session_.store(), loadInputs());
}

}  // namespace kwel
