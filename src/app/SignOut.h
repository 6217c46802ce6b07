#pragma once

struct AppContext;

// Ends the signed-in session: empties the session's e-mail and device
// identifier and stores both keys empty (PEDO_BLE_MAC first), so the next
// start shows the Login dialog. Used by Logout and by a successful unpair.
void SignOut(AppContext& app);
