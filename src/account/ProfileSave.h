#pragma once

#include <QString>

#include <optional>

struct AppContext;
struct UserProfile;

// Sends the whole profile (the typed body) with the wait cursor. Nothing
// when the service took it; otherwise why not, for a person.
std::optional<QString> SendProfile(AppContext& app, const UserProfile& profile);

// An editor's Save: sends `updated` and, when the service did not take it,
// says why; true when it was taken (the editor then writes its fields into
// the page's copy and closes).
bool SaveFromEditor(AppContext& app, const UserProfile& updated);
