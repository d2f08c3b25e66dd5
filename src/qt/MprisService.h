// The player on the session bus as an MPRIS 2 media player, for the desktop's media controls and
// media keys: what they call is handed to the media session, and each change of what it shows is
// announced.
#pragma once

#include "MediaControls.h"

#include <QObject>

namespace qtui {

class QtHost;

class MprisService final : public QObject {
public:
    // Goes on the session bus once the event loop runs, so that nothing waits for the bus before
    // the window is shown. Without a bus, or when it goes away, the player runs as before.
    MprisService(MediaControls& session, QtHost& host, const std::string& identity);
    ~MprisService() override;

private:
    void Connect();
    void RequestName(const QString& name, bool orInstance);
    void Announce(const MediaControls::State& before, const MediaControls::State& now);

    MediaControls& session_;
    bool registered_ = false;
};

} // namespace qtui
