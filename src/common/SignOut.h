#pragma once

struct AppContext;

// Ends the signed-in session: empties the session's e-mail and device
// identifier and stores both keys empty, so the next start shows the Login
// dialog. Used by Logout and by a successful unpair.
void SignOut(AppContext& app);

// The Settings page's "Unpair": asks, tells the service, and on success
// empties the session and the store. True when the program should end.
bool UnpairFlow(AppContext& app);
