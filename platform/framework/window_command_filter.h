// Receives the window commands that other processes of ours send to our
// windows (platform/x11/window_commands.h) and carries them out.
#pragma once

#include <QAbstractNativeEventFilter>

typedef struct _XDisplay Display;

namespace platform {

class WindowCommandFilter : public QAbstractNativeEventFilter {
public:
    // display: the application's own connection, to learn the message type.
    explicit WindowCommandFilter(Display* display);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    unsigned long commandType_; // an X atom
};

} // namespace platform
