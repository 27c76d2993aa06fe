// A method of xdg-desktop-portal that answers through a Request object: the
// call, then the Request's Response signal. Shared by the portal clients.
//
// The wait runs a private main context on the calling thread, which must not
// be iterating that context already; signals of other contexts wait meanwhile.
#pragma once

#include "platform/portal/bounded_wait.h"

#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GVariantBuilder GVariantBuilder;
typedef struct _GError GError;

namespace portal {

inline constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// A request's answer: response 0 granted, 1 cancelled by the user, 2 other
// end. results is owned by the caller once arrived (may be null).
struct Answer {
    bool arrived = false;
    bool timedOut = false;
    bool stopped = false; // limits.stopped ended the wait

    unsigned response = 2;
    GVariant* results = nullptr;
};

// "what: message" of the error, which is freed; "what: no reply" without one.
std::string errorText(const char* what, GError* error);

// Calls interface.method on the portal with leadingArgs (a tuple, consumed;
// may be null) followed by options (a{sv} builder, consumed; the handle
// token is added here) and waits for its Response, within limits. counter
// makes the request's handle token unique. The program's app id is
// registered on the connection first where that was not tried yet
// (app_registry.h). False with error set when the call fails or no answer
// comes; a request left unanswered is closed, which takes its dialog down.
bool callRequest(GDBusConnection* bus, unsigned& counter, const char* interface, const char* method,
                 GVariant* leadingArgs, GVariantBuilder* options, Answer& answer, std::string& error,
                 const WaitLimits& limits = {});

// Opens a session of the portal interface (CreateSession); false with error
// set when the portal opens none.
bool createSession(GDBusConnection* bus, unsigned& counter, const char* interface,
                   std::string& session, std::string& error, const WaitLimits& limits = {});

// Closes a portal session without waiting; nothing when session is empty.
void closeSession(GDBusConnection* bus, const std::string& session);

} // namespace portal
