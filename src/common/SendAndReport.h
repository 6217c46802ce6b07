#pragma once

#include <QString>

#include <optional>

struct AppContext;
struct ServiceRequest;

// Sends `request` with the wait cursor: nothing when the service took it,
// otherwise why not, for a person.
std::optional<QString> SendWaiting(AppContext& app, const ServiceRequest& request);

// A dialog's Save: sends `request` with the wait cursor and, when the
// service does not take it, says why (the dialog then stays open with what
// was typed). True when it was taken.
bool SendAndReport(AppContext& app, const ServiceRequest& request);
