/*
 * Serves calendar activities and groups. SocialRoutes binds each path to a handler. Every handler
 * that writes opens a connection, starts a write transaction, checks its input and commits only at
 * the end, so a Refusal thrown earlier is rolled back by the SqlTransaction destructor. Activity
 * members are read back as one comma-separated text column. Group people are rows of group_people
 * whose state this code sets to 'invited' and then to 'member'. The handlers that act on one
 * person in a group first call Target to look up the group and its owner.
 */
#include "server/ServiceImpl.h"

using namespace svc;

void ReferenceService::Impl::SocialRoutes() {
    // Activities.
    PostForm("/api/Activity/", Endpoint(&Impl::PostActivity));
    GetJson("/api/Activity/", Endpoint(&Impl::GetActivities));
    PostForm("/api/ActivityDelete/", Endpoint(&Impl::ActivityDelete));
    PostForm("/api/ActivityUpdate/", Endpoint(&Impl::ActivityUpdate));
    // Groups.
    PostPicture("/api/Group/", Endpoint(&Impl::PostGroup));
    GetJson("/api/Group/", Endpoint(&Impl::GetGroups));
    GetPicture(R"(/api/Group/(.+))", Endpoint(&Impl::GroupPicture));
    PostForm("/api/GroupDelete/", Endpoint(&Impl::GroupDelete));
    PostForm("/api/GroupRemoveUser/", Endpoint(&Impl::GroupRemoveUser));
    PostForm("/api/GroupJoin/", Endpoint(&Impl::GroupJoin));
    PostForm("/api/GroupInvite/", Endpoint(&Impl::GroupInvite));
}

// The owner is the caller's account, and start and end must parse as date-times before the insert
// runs; type must lie in 0..23 and alert in 0..2.
Json::Value ReferenceService::Impl::PostActivity(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t owner = RequireAccount(db, CallerEmail(f));
    const std::string start = RequireDateTime(f.Get("start"));
    const std::string end = RequireDateTime(f.Get("end"));
    const auto sn = db.One(
        "INSERT INTO activities(owner, title, start, \"end\", type, alert, member, local, note) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING sn",
        {owner, RequireText(f.Get("title"), "title", false), RequireText(start, "start"), RequireText(end, "end"),
         RequireInt(f.Get("type"), "activity type", 0, 23), RequireInt(f.Get("alert"), "alert", 0, 2),
         MemberList(f.Get("member")), RequireText(f.Get("local"), "place"), Utf8Prefix(f.Get("note"), 1023)});
    Json::Value v = Ok();
    // One returns text, so the sn from RETURNING is parsed with stoll, and value_or("0") gives 0
    // when no row came back.
    v["sn"] = static_cast<Json::Int64>(std::stoll(sn.value_or("0")));
    // Commit comes after the reply is built, so a failure while building it still rolls the insert
    // back.
    t.Commit();
    return v;
}

// Lists one day's activities that the caller owns or is listed in as a member, ordered by start
// and then by number.
Json::Value ReferenceService::Impl::GetActivities(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    const Date date = RequireDate(f.Get("date"));
    // Wrapping both sides in commas matches whole entries only: with member "ann@x,bob@y", the
    // email "bob@y" finds ",bob@y," but "ob@y" finds nothing. The day is compared with the first
    // ten characters of start.
    auto q = db.Query(
        "SELECT a.sn, u.email, a.type, a.title, a.start, a.\"end\", a.member, a.alert, a.local, a.note "
        "FROM activities a JOIN users u ON u.sn = a.owner "
        "WHERE substr(a.start, 1, 10) = ? AND (u.email = ? OR instr(',' || a.member || ',', ',' || ? || ',') > 0) "
        "ORDER BY a.start, a.sn",
        {DateText(date), email, email});
    // The day's activities are a bare array, as the calendar reads them.
    Json::Value list(Json::arrayValue);
    while (q.Next()) {
        const SqlRow r = q.Row();
        Json::Value a(Json::objectValue);
        a["sn"] = static_cast<Json::Int64>(r.Int(0));
        a["email"] = r.Text(1);
        a["type"] = static_cast<Json::Int64>(r.Int(2));
        a["title"] = r.Text(3);
        a["start"] = r.Text(4);
        a["end"] = r.Text(5);
        a["member"] = r.Text(6);
        a["alert"] = static_cast<Json::Int64>(r.Int(7));
        a["local"] = r.Text(8);
        a["note"] = r.Text(9);
        list.append(a);
    }
    return list;
}

// Refuses with kNotFound when no activity has the number, and with kNotAllowed when the caller's
// account is not its owner; the owner column comes back as text and is parsed before comparing.
Json::Value ReferenceService::Impl::ActivityDelete(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t user = RequireAccount(db, CallerEmail(f));
    const std::int64_t sn = RequireInt(f.Get("sn"), "activity number", 0, INT64_MAX);
    const auto owner = db.One("SELECT owner FROM activities WHERE sn = ?", {sn});
    if (!owner) throw Refusal{kNotFound, "There is no such activity."};
    if (std::stoll(*owner) != user) throw Refusal{kNotAllowed, "Only its owner may delete an activity."};
    db.Run("DELETE FROM activities WHERE sn = ?", {sn});
    t.Commit();
    return Ok();
}

// Replaces the member list of the activity with the given number. Changes() of zero means no row
// had that number, and the refusal then rolls the transaction back.
Json::Value ReferenceService::Impl::ActivityUpdate(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireInt(f.Get("sn"), "activity number", 0, INT64_MAX);
    const std::string members = MemberList(f.Get("member"));
    db.Run("UPDATE activities SET member = ? WHERE sn = ?", {members, sn});
    if (db.Changes() == 0) throw Refusal{kNotFound, "There is no such activity."};
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::PostGroup(const FormFields& f, const std::string& picture) {
    // The picture is checked before any database work. An empty upload is allowed.
    if (!picture.empty() && !LooksLikePicture(picture)) throw Refusal{kBadInput, "The file is not a picture."};
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t owner = RequireAccount(db, CallerEmail(f));
    const std::string name = Trim(f.Get("groupname"));
    RequireText(name, "group name", false);
    // An empty picture is stored as NULL, which GroupPicture's query then skips.
    const auto sn = db.One("INSERT INTO groups(name, owner, picture) VALUES (?, ?, ?) RETURNING sn",
                           {name, owner, picture.empty() ? SqlValue(nullptr) : SqlValue(SqlBlob{picture})});
    Json::Value v = Ok();
    v["sn"] = static_cast<Json::Int64>(std::stoll(sn.value_or("0")));
    t.Commit();
    return v;
}

// Replies with three arrays of group descriptions: groups the caller owns, groups they are a
// member of, and groups they are invited to.
Json::Value ReferenceService::Impl::GetGroups(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    RequireAccount(db, email);
    Json::Value v = Ok();
    auto fill = [&](const char* key, const std::string& sql) {
        Json::Value list(Json::arrayValue);
        std::vector<std::int64_t> sns;
        // The numbers are collected first, so the listing query has finished stepping before
        // GroupJson runs its own queries on the same connection.
        for (auto q = db.Query(sql, {email}); q.Next();) sns.push_back(q.Row().Int(0));
        for (std::int64_t sn : sns) list.append(GroupJson(db, sn));
        v[key] = list;
    };
    fill("group", "SELECT g.sn FROM groups g JOIN users u ON u.sn = g.owner WHERE u.email = ? ORDER BY g.sn");
    fill("member", "SELECT grp FROM group_people WHERE email = ? AND state = 'member' ORDER BY grp");
    fill("invited", "SELECT grp FROM group_people WHERE email = ? AND state = 'invited' ORDER BY grp");
    return v;
}

// Returns a group's stored picture. The text must be a whole number, so "12" reads group 12 while
// "12.png" gives nullopt, as does a group with no picture.
std::optional<std::string> ReferenceService::Impl::GroupPicture(const std::string& icon) {
    std::int64_t sn = 0;
    // from_chars stops at the first character it cannot parse, so comparing ptr with the end
    // rejects any trailing text.
    if (std::from_chars(icon.data(), icon.data() + icon.size(), sn).ptr != icon.data() + icon.size())
        return std::nullopt;
    auto db = Open();
    auto q = db.Query("SELECT picture FROM groups WHERE sn = ? AND picture IS NOT NULL", {sn});
    if (!q.Next()) return std::nullopt;
    return q.Row().Blob(0);
}

// Reads the group number and a person's email from the form, then the email of the group's owner.
// A number with no group is refused with kNotFound before any handler acts.
ReferenceService::Impl::GroupTarget ReferenceService::Impl::Target(SqlConnection& db, const FormFields& f) {
    GroupTarget g{RequireInt(f.Get("sn"), "group number", 0, INT64_MAX), RequireEmail(f.Get("email")), {}};
    const auto owner = db.One("SELECT u.email FROM groups g JOIN users u ON u.sn = g.owner WHERE g.sn = ?", {g.sn});
    if (!owner) throw Refusal{kNotFound, "There is no such group."};
    g.owner = *owner;
    return g;
}

Json::Value ReferenceService::Impl::GroupDelete(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const GroupTarget g = Target(db, f);
    // The email given in the form must be the owner's.
    if (g.email != g.owner) throw Refusal{kNotAllowed, "Only its owner may dismiss a group."};
    db.Run("DELETE FROM groups WHERE sn = ?", {g.sn});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::GroupRemoveUser(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const GroupTarget g = Target(db, f);
    // The owner is refused; anyone else's row is removed whether it is invited or member.
    if (g.email == g.owner) throw Refusal{kNotAllowed, "The owner cannot leave a group; dismiss it instead."};
    db.Run("DELETE FROM group_people WHERE grp = ? AND email = ?", {g.sn, g.email});
    if (db.Changes() == 0) throw Refusal{kNotFound, g.email + " is neither a member nor invited."};
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::GroupJoin(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const GroupTarget g = Target(db, f);
    // Only a row still in state 'invited' changes. An unknown person, or one already a member,
    // leaves Changes() at 0 and is refused.
    db.Run("UPDATE group_people SET state = 'member' WHERE grp = ? AND email = ? AND state = 'invited'",
           {g.sn, g.email});
    if (db.Changes() == 0) throw Refusal{kNotAllowed, "Only an invited person may join a group."};
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::GroupInvite(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const GroupTarget g = Target(db, f);
    if (g.email == g.owner) throw Refusal{kNotAllowed, g.email + " owns this group."};
    // A person with any row for the group, invited or member, is refused with kAccountExists, so
    // this path adds at most one row per email and group.
    if (db.One("SELECT 1 FROM group_people WHERE grp = ? AND email = ?", {g.sn, g.email}))
        throw Refusal{kAccountExists, g.email + " is in this group or invited already."};
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'invited')", {g.sn, g.email});
    t.Commit();
    return Ok();
}
