// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: two- and three-line element sets, read directly and by
// the reader that tells the kind from the content.
#include "element_reader_harness.h"
#include "orbit/tle_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kwel::fuzzing::checkReading(kwel::readTleText(text));
  kwel::fuzzing::checkReading(kwel::readElementText(text));
  return 0;
}
