#pragma once

#include "platform/ActionError.h"

// An error of the HTTP client itself (no connection, broken transfer, time-out,
// unreadable picture file), as opposed to an answer the service gave. Carries a
// text that a window can show as it stands.
class HttpError : public ActionError {
public:
    using ActionError::ActionError;
};
