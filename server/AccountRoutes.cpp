#include "server/ServiceImpl.h"

#include <sodium.h>

using namespace svc;

void ReferenceService::Impl::AccountRoutes() {
    // Accounts.
    PostForm("/api/Login/", Endpoint(&Impl::Login));
    PostForm("/api/Create/", Endpoint(&Impl::Create));
    GetJson("/api/User/", Endpoint(&Impl::GetProfile));
    GetJson(R"(/api/User/(.+))", Endpoint(&Impl::GetNames));
    PostForm("/api/User/", Endpoint(&Impl::PostProfile));
    PostPicture("/api/UserImage/", Endpoint(&Impl::PostUserImage));
    GetPicture(R"(/api/UserImage/(.+))", Endpoint(&Impl::UserImage));
    PostForm("/api/ChangePassword/", Endpoint(&Impl::ChangePassword));
    PostForm("/api/ForgetPassword/", Endpoint(&Impl::ForgetPassword));
    // Device.
    PostForm("/api/R3LOReg/", Endpoint(&Impl::RegisterDevice));
    PostForm("/api/Unpair/", Endpoint(&Impl::Unpair));
    GetJson("/api/DataFlag/", Endpoint(&Impl::DataFlag));
    PostForm("/api/Import3/", Endpoint(&Impl::Import3));
}

Json::Value ReferenceService::Impl::Login(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    const std::string email = CallerEmail(f);
    auto q = db.Query("SELECT pwhash, mac FROM users WHERE email = ?", {email});
    if (!q.Next() || !CheckPassword(q.Row().Text(0), f.Get("password")))
        throw Refusal{kWrongPassword, "Wrong e-mail or password."};
    Json::Value v = Ok();
    v["mac"] = q.Row().Text(1);
    return v;
}

Json::Value ReferenceService::Impl::Create(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    CreateAccount(db, f);
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::GetProfile(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    return Profile(db, CallerEmail(f));
}

Json::Value ReferenceService::Impl::GetNames(const FormFields&, const httplib::Match& m) {
    SqlConnection db = Open();
    auto q = db.Query("SELECT firstname, lastname FROM users WHERE email = ?", {Lower(m[1].str())});
    if (!q.Next()) throw Refusal{kUnknownAccount, "There is no account for " + m[1].str() + "."};
    Json::Value v = Ok();
    v["firstname"] = q.Row().Text(0);
    v["lastname"] = q.Row().Text(1);
    return v;
}

Json::Value ReferenceService::Impl::PostProfile(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::string email = CallerEmail(f);
    const std::int64_t sn = RequireAccount(db, email);
    const std::string mac = Trim(f.Get("mac"));
    if (!mac.empty() && db.One("SELECT 1 FROM users WHERE mac = ? AND sn != ?", {mac, sn}))
        throw Refusal{kDeviceElsewhere, "This R3LO device is bound to another account."};
    const std::string birthday = f.Get("birthday");
    if (!birthday.empty()) RequireDate(birthday);
    // The password changes only through ChangePassword; an empty
    // activityArrayData (sent when a device is bound) keeps the choice.
    db.Run(
        "UPDATE users SET mobile = ?, firstname = ?, lastname = ?, country = ?, sex = ?, state = ?, birthday = ?, "
        "weight = ?, height = ?, length = ?, mac = ?, goal_step = ?, goal_distance = ?, nickname = ?, "
        "startTime = ?, endTime = ?, activateType = ?, "
        "activityArrayData = CASE WHEN ? = '' THEN activityArrayData ELSE ? END WHERE sn = ?",
        {RequireText(f.Get("mobile"), "phone number"),
         RequireText(f.Get("firstname"), "first name"),
         RequireText(f.Get("lastname"), "last name"),
         RequireText(f.Get("country"), "country"),
         RequireInt(f.Get("sex"), "sex", 0, 1),
         RequireText(f.Get("state"), "state"),
         birthday,
         RequireReal(f.Get("weight"), "weight", 1, 500),
         RequireReal(f.Get("height"), "height", 1, 300),
         RequireReal(f.Get("length"), "length", 1, 300),
         RequireText(mac, "device identifier"),
         RequireInt(f.Get("goal_step"), "step goal", 0, 1000000),
         RequireInt(f.Get("goal_distance"), "distance goal", 0, 1000000),
         RequireText(f.Get("nickname"), "nickname"),
         RequireText(f.Get("startTime"), "start time"),
         RequireText(f.Get("endTime"), "end time"),
         RequireText(f.Get("activateType"), "activity kind"),
         f.Get("activityArrayData"),
         RequireText(f.Get("activityArrayData"), "activity choice"),
         sn});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::PostUserImage(const FormFields& f, const std::string& picture) {
    if (!LooksLikePicture(picture)) throw Refusal{kBadInput, "The file is not a picture."};
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    SqlStatement(db.Handle(), "UPDATE users SET picture = CAST(? AS BLOB) WHERE sn = ?", {picture, sn}).Next();
    t.Commit();
    return Ok();
}

std::optional<std::string> ReferenceService::Impl::UserImage(const std::string& email) {
    SqlConnection db = Open();
    auto q = db.Query("SELECT picture FROM users WHERE email = ? AND picture IS NOT NULL", {Lower(email)});
    if (!q.Next()) return std::nullopt;
    return q.Row().Blob(0);
}

Json::Value ReferenceService::Impl::ChangePassword(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::string email = CallerEmail(f);
    const auto hash = db.One("SELECT pwhash FROM users WHERE email = ?", {email});
    if (!hash || !CheckPassword(*hash, f.Get("password"))) throw Refusal{kWrongPassword, "Wrong e-mail or password."};
    const std::string next = f.Get("newpassword");
    if (next.size() < 6) throw Refusal{kBadInput, "The new password must have at least six characters."};
    if (next.size() > kMaxText) throw Refusal{kBadInput, "The new password is too long."};
    db.Run("UPDATE users SET pwhash = ? WHERE email = ?", {HashPassword(next), email});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::ForgetPassword(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::string email = CallerEmail(f);
    const std::int64_t sn = RequireAccount(db, email);
    // No mail leaves this service: the new password goes to its log.
    static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string code;
    for (int i = 0; i < 10; ++i) code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    db.Run("UPDATE users SET pwhash = ? WHERE sn = ?", {HashPassword(code), sn});
    db.Run("INSERT INTO password_resets(user, requested) VALUES (?, datetime('now'))", {sn});
    t.Commit();
    Log("password reset for " + email + ": the new password is " + code);
    return Ok();
}

Json::Value ReferenceService::Impl::RegisterDevice(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    const std::string mac = Trim(f.Get("mac"));
    if (mac.size() != 32) throw Refusal{kBadInput, "The device identifier must have 32 characters."};
    if (const auto holder = db.One("SELECT user FROM devices WHERE mac = ?", {mac});
        holder && std::stoll(*holder) != sn)
        throw Refusal{kDeviceElsewhere, "This R3LO device is bound to another account."};
    db.Run("INSERT OR REPLACE INTO devices(mac, user, rawdata) VALUES (?, ?, ?)",
           {mac, sn, RequireText(f.Get("rawdata"), "device data")});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::Unpair(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    db.Run("UPDATE users SET mac = '' WHERE sn = ?", {sn});
    db.Run("DELETE FROM devices WHERE user = ?", {sn});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::DataFlag(const FormFields& f, const httplib::Match&) {
    SqlConnection db = Open();
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    // Record k is the day k days before today. Today's (0) is always
    // asked for again, as it keeps growing; the count stops at the first
    // day the service has.
    Json::Value flags(Json::arrayValue);
    const Date today = Today();
    for (int k = 0; k < kFlagDays; ++k) {
        const bool have =
            k > 0 && db.One("SELECT 1 FROM days WHERE user = ? AND date = ?", {sn, DateText(AddDays(today, -k))});
        flags.append(have ? 1 : 0);
        if (have) break;
    }
    Json::Value v = Ok();
    v["flag"] = flags;
    return v;
}

Json::Value ReferenceService::Impl::Import3(const FormFields& f, const httplib::Match&) {
    const auto bytes = FromHex(f.Get("rawdata"));
    if (!bytes) throw Refusal{kBadInput, "The day record is not hexadecimal text."};
    const auto day = DecodeDayRecord(bytes->data(), bytes->size());
    if (!day) throw Refusal{kBadInput, "The day record cannot be read."};
    const auto date = ParseDate([&] {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", day->year, day->month, day->day);
        return std::string(text);
    }());
    if (!date) throw Refusal{kBadInput, "The day record carries an impossible date."};
    SqlConnection db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    // The same day uploaded again replaces the first one: an upload
    // repeated after an interruption never counts a day twice.
    db.Run(
        "INSERT OR REPLACE INTO days(user, date, record, goal_step, goal_distance) "
        "VALUES (?, ?, CAST(? AS BLOB), ?, ?)",
        {sn, DateText(*date), std::string(bytes->begin(), bytes->end()),
         RequireInt(f.Get("goalsteps"), "step goal", 0, 1000000),
         RequireInt(f.Get("goalsdistance"), "distance goal", 0, 1000000)});
    t.Commit();
    return Ok();
}
