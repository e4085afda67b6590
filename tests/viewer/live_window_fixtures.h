// SPDX-License-Identifier: GPL-3.0-or-later
// The main window connected to a loopback KISS server, as "Connect..."
// would connect it, for the tests of live sessions in the window.
#pragma once

#include <optional>

#include "../sources/live_server.h"
#include "model/orbit_choice.h"
#include "sources/live_session.h"
#include "viewer/connect_dialog.h"
#include "window_fixtures.h"

namespace kwel::test {

class LiveWindowTest : public WindowTest {
 protected:
  // "File" > "Connect..." to the test server, recording to `recording`.
  void connectToServer(const QString& recording = {}) {
    LiveChoice choice;
    choice.source.host = QStringLiteral("127.0.0.1");
    choice.source.port = server.port();
    choice.recordingPath = recording;
    form->setConnectDialog([choice](QWidget*, const LiveChoice&) { return choice; });
    form->menus().connectAction->trigger();
    ASSERT_TRUE(
        waitUntil([&] { return server.hasClient() && form->liveSession()->isConnected(); }));
  }
  bool recordsArrive(int count) {
    return waitUntil([&] { return form->store().recordCount() == count; });
  }

  // The bundled elements over the locator JO62qm, and their first pass
  // from the epoch on (nothing if they cannot be read).
  static OrbitChoice sampleOrbit() {
    return {QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"), {}, QStringLiteral("JO62qm")};
  }
  static std::optional<Pass> sampleOrbitsFirstPass() {
    const OrbitReading reading = readOrbitChoice(sampleOrbit());
    if (!reading.ok()) return std::nullopt;
    return reading.context->currentOrNextPass(reading.context->epochUnixMs(), 0);
  }

  LiveServer server;
};

}  // namespace kwel::test
