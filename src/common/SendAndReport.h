#pragma once

struct AppContext;
struct ServiceRequest;

// A dialog's Save: sends `request` with the wait cursor and, when the
// service does not take it, says why (the dialog then stays open with what
// was typed). True when it was taken.
bool SendAndReport(AppContext& app, const ServiceRequest& request);
