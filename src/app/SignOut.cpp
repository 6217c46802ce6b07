/*
 * Clears the session's paired device and e-mail in memory, then writes both store keys empty
 * through a store opened just for this call.
 */
#include "app/SignOut.h"

#include "app/AppContext.h"
#include "app/SessionState.h"
#include "store/CppSQLite3DB.h"
#include "store/KeyValueStore.h"

void SignOut(AppContext& app) {
    app.session.pairedMac.clear();
    app.session.userEmail.clear();
    CppSQLite3DB db;
    db.OpenStore(app.databasePath);
    WriteKeyValue(db, StoreKey::PedoBleMac, QString());
    WriteKeyValue(db, StoreKey::UserEmail, QString());
    db.CloseStore();
}
