// SPDX-License-Identifier: GPL-3.0-or-later
// The pcap of a load, written as the frames are decoded so that a capture of
// any size takes little memory: into a temporary file that replaces its file
// only when the run ends well, or to standard output as it comes.
#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "decode/frame_buffer.h"
#include "model/export_file.h"
#include "model/pcap_export.h"

namespace kwel {

class PcapOutput {
 public:
  // path "-" for standard output.
  explicit PcapOutput(const QString& path);
  void addFrame(const FrameBuffer& frame, std::string_view stampText);
  // The rest, and the file put in place; said as writeOutput says it.
  bool finish();
  bool written() const { return written_; }

 private:
  static constexpr qsizetype kPieceBytes = qsizetype{1} << 20;

  // A failed piece is said once; the file keeps its reason for finish().
  void passOn();

  QString path_;
  PcapRecording recording_;
  std::optional<ExportStream> file_;
  bool standardOutputOk_ = true;
  bool written_ = false;
};

}  // namespace kwel
