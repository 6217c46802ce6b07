#include "common/SendAndReport.h"

#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/ServiceCall.h"

bool SendAndReport(AppContext& app, const ServiceRequest& request) {
    std::optional<QString> refused;
    {
        WaitCursor wait(app.ui);
        refused = RefusalReason(Ask(app.transport, request));
    }
    if (refused) app.ui.Error(*refused);
    return !refused;
}
