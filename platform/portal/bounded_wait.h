// Waits on the portal over D-Bus that always end: each within its own time
// limit, and at once when the caller's stop test says so (the user stopped,
// closed the program or ended it by a signal while the desktop had not yet
// answered). The waits run a private main context on the calling thread;
// signals of other contexts wait meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;
typedef struct _GVariantType GVariantType;
typedef struct _GUnixFDList GUnixFDList;

namespace portal {

// How a wait ended.
enum class WaitEnd { Done, TimedOut, Stopped };

// The limits of the waits of one portal exchange.
struct WaitLimits {
    // A method's reply: the portal answers its calls at once and leaves
    // what takes long (a dialog) to the Response of a Request.
    std::chrono::milliseconds reply{std::chrono::seconds(10)};
    // A Request's Response: the user may be answering the desktop's dialog.
    std::chrono::milliseconds answer{std::chrono::minutes(5)};
    // Tested every kStopPoll while a wait lasts; true ends it as Stopped.
    // None: only the time limits end a wait.
    std::function<bool()> stopped;
};

inline constexpr std::chrono::milliseconds kStopPoll{100};

// Iterates context (pushed as the thread's default by the caller) until
// done() holds, limit has passed or limits.stopped() holds.
WaitEnd iterateUntil(GMainContext* context, const std::function<bool()>& done,
                     std::chrono::milliseconds limit, const std::function<bool()>& stopped);

// Calls interface.method at path of the portal with args (floating ones are
// consumed) and waits for the reply within limits.reply. The reply, of
// replyType, or null with error set ("method: ..."); stoppedEarly tells a
// wait that limits.stopped ended. fds, when given, receives the file
// descriptors that came with the reply (the caller unrefs it).
GVariant* callMethod(GDBusConnection* bus, const char* path, const char* interface,
                     const char* method, GVariant* args, const GVariantType* replyType,
                     const WaitLimits& limits, std::string& error, bool* stoppedEarly = nullptr,
                     GUnixFDList** fds = nullptr);

// Sends interface.method at path of the portal without waiting for a reply,
// and without starting a portal that no longer runs.
void sendWithoutReply(GDBusConnection* bus, const char* path, const char* interface,
                      const char* method);

} // namespace portal
