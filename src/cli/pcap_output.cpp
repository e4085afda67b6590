// SPDX-License-Identifier: GPL-3.0-or-later
// The pcap streamed in pieces of a megabyte.
#include "cli/pcap_output.h"

#include "cli/checked_output.h"
#include "cli/console.h"

namespace kwel {

PcapOutput::PcapOutput(const QString& path) : path_(path) {
  if (path != kStandardOutput) file_.emplace(path, WriteRules{{}, interrupted});
}

void PcapOutput::addFrame(const FrameBuffer& frame, std::string_view stampText) {
  recording_.addFrame(frame, stampText);
  if (recording_.bytes().size() >= kPieceBytes) passOn();
}

bool PcapOutput::finish() {
  passOn();
  if (!file_) return standardOutputOk_;
  written_ = reportWrite(exportResult(path_, file_->finish()));
  return written_;
}

void PcapOutput::passOn() {
  const QByteArray piece = recording_.takeBytes();
  if (file_)
    file_->write(piece);
  else if (standardOutputOk_)
    standardOutputOk_ = writeStandardOutput(piece);
}

}  // namespace kwel
