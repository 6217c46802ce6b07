/*
 * Sends a service request while a wait cursor shows and reduces the reply to an optional refusal
 * reason, which SendAndReport shows as an error.
 */
#include "common/SendAndReport.h"

#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/ServiceCall.h"

std::optional<QString> SendWaiting(AppContext& app, const ServiceRequest& request) {
    WaitCursor wait(app.ui);
    return RefusalReason(Ask(app.transport, request));
}

bool SendAndReport(AppContext& app, const ServiceRequest& request) {
    const auto refused = SendWaiting(app, request);
    if (refused) app.ui.Error(*refused);
    return !refused;
}
