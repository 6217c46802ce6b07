/*
 * Implements the reference service's account and device endpoints over one SQL database, opened
 * afresh by each handler. A handler rejects a request by throwing Refusal. Log-in throttling works
 * through the login_failures table: Login asks LockedUntil before checking the password,
 * NoteFailure records each failure, and a successful log-in or password reset clears the account's
 * entries. A forgotten password creates a one-time code, stores only its hash in password_resets,
 * and writes an e-mail to the outbox folder. The /reset page and form then consume that code.
 * Device binding and the upload of daily pedometer records fill the devices and days tables.
 */
#include "server/ServiceImpl.h"

#include <sodium.h>

using namespace svc;

// Form and JSON endpoints go through the PostForm, GetJson and picture helpers with
// Endpoint-wrapped members. The regex routes pass their captured e-mail as match group 1.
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
    // The two /reset routes are registered directly on the server because they answer a browser
    // with HTML pages, not JSON.
    server.Get("/reset", [this](const httplib::Request& req, httplib::Response& res) { ResetPage(req, res); });
    server.Post("/reset", [this](const httplib::Request& req, httplib::Response& res) { ResetPassword(req, res); });
    // Device.
    PostForm("/api/R3LOReg/", Endpoint(&Impl::RegisterDevice));
    PostForm("/api/Unpair/", Endpoint(&Impl::Unpair));
    GetJson("/api/DataFlag/", Endpoint(&Impl::DataFlag));
    PostForm("/api/Import3/", Endpoint(&Impl::Import3));
}

namespace {

// Failures counted per account and per client address over this window.
constexpr std::time_t kFailureWindow = 15 * 60;
// An address gets more free failures than an account, since several accounts may share one client
// address.
constexpr int kFreeFailures = 5;          // per account, before any wait
constexpr int kFreeAddressFailures = 20;  // per address, over all accounts
constexpr std::time_t kLongestWait = 15 * 60;

// The prefixes keep account and address entries apart in the single key column of login_failures.
std::string AccountKey(const std::string& email) { return "account:" + email; }
std::string AddressKey(const std::string& address) { return "address:" + address; }

// After the free failures, 1, 2, 4, ... minutes from the last one, at most 15.
std::optional<std::time_t> WaitAfter(SqlConnection& db, const std::string& key, int free, std::time_t now) {
    auto q = db.Query("SELECT count(*), max(at) FROM login_failures WHERE key = ? AND at > ?",
                      {key, static_cast<std::int64_t>(now - kFailureWindow)});
    // A count(*) query always yields a row. This guard only covers a query that returns nothing.
    if (!q.Next()) return std::nullopt;
    const std::int64_t failures = q.Row().Int(0);
    if (failures < free) return std::nullopt;
    // The shift is capped at 10 so it cannot overflow; the 15-minute cap applies long before that.
    // For example, 7 account failures with 5 free give 60 << 2 = 240 seconds, and 5 failures give
    // 60 seconds.
    const std::time_t wait =
        std::min<std::time_t>(kLongestWait, std::time_t{60} << std::min<std::int64_t>(failures - free, 10));
    // The wait counts from the latest failure in the window. Once it has passed, the key is open
    // again even though the failures still count.
    const std::time_t until = static_cast<std::time_t>(q.Row().Int(1)) + wait;
    if (until <= now) return std::nullopt;
    return until;
}

}  // namespace

std::optional<std::time_t> ReferenceService::Impl::LockedUntil(SqlConnection& db, const std::string& email,
                                                               const std::string& address) {
    const std::time_t now = options.clock->Now();
    const auto account = WaitAfter(db, AccountKey(email), kFreeFailures, now);
    const auto client = WaitAfter(db, AddressKey(address), kFreeAddressFailures, now);
    // When both the account and the address are locked, the caller waits for the later of the two
    // times.
    if (account && client) return std::max(*account, *client);
    return account ? account : client;
}

// One transaction prunes entries older than the window and records the failure under both the
// account key and the address key, so the count in WaitAfter only ever sees recent rows.
void ReferenceService::Impl::NoteFailure(SqlConnection& db, const std::string& email, const std::string& address) {
    const auto now = static_cast<std::int64_t>(options.clock->Now());
    SqlTransaction t(db, true);
    db.Run("DELETE FROM login_failures WHERE at <= ?", {now - kFailureWindow});
    db.Run("INSERT INTO login_failures(key, at) VALUES (?, ?), (?, ?)",
           {AccountKey(email), now, AddressKey(address), now});
    t.Commit();
}

Json::Value ReferenceService::Impl::Login(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    // The lock is checked before the password, so a locked caller gets no answer about whether the
    // password is right.
    if (const auto until = LockedUntil(db, email, clientAddress)) {
        const std::tm local = Clock::ToLocal(*until);
        // "HH:MM" plus its terminating null fits in the 8 bytes.
        char at[8];
        std::strftime(at, sizeof at, "%H:%M", &local);
        throw Refusal{kTooManyTries, std::string("Too many failed log-ins; please try again after ") + at + "."};
    }
    auto q = db.Query("SELECT pwhash, mac FROM users WHERE email = ?", {email});
    const bool known = q.Next();
    // An unknown e-mail takes as long as a wrong password.
    const bool right = CheckPassword(known ? q.Row().Text(0) : dummyHash, f.Get("password")) && known;
    if (!right) {
        NoteFailure(db, email, clientAddress);
        throw Refusal{kWrongPassword, "Wrong e-mail or password."};
    }
    // Only the account's entries are cleared. The client address keeps its count.
    db.Run("DELETE FROM login_failures WHERE key = ?", {AccountKey(email)});
    Json::Value v = Ok();
    v["mac"] = q.Row().Text(1);
    return v;
}

Json::Value ReferenceService::Impl::Create(const FormFields& f, const httplib::Match&) {
    // The hash is computed before the database is opened and the transaction begins, so the slow
    // step holds no write lock.
    const std::string pwhash = NewPasswordHash(f.Get("password"));
    auto db = Open();
    SqlTransaction t(db, true);
    CreateAccount(db, f, pwhash);
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::GetProfile(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    return Profile(db, CallerEmail(f));
}

Json::Value ReferenceService::Impl::GetNames(const FormFields&, const httplib::Match& m) {
    auto db = Open();
    // The e-mail in the path is lowercased before the lookup, but the refusal echoes it as the
    // caller wrote it.
    auto q = db.Query("SELECT firstname, lastname FROM users WHERE email = ?", {Lower(m[1].str())});
    if (!q.Next()) throw Refusal{kUnknownAccount, "There is no account for " + m[1].str() + "."};
    Json::Value v = Ok();
    v["firstname"] = q.Row().Text(0);
    v["lastname"] = q.Row().Text(1);
    return v;
}

Json::Value ReferenceService::Impl::PostProfile(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::string email = CallerEmail(f);
    const std::int64_t sn = RequireAccount(db, email);
    const std::string mac = Trim(f.Get("mac"));
    // This check runs against users.mac, inside the same write transaction as the update, so two
    // accounts cannot claim one device between the check and the write.
    if (!mac.empty() && db.One("SELECT 1 FROM users WHERE mac = ? AND sn != ?", {mac, sn}))
        throw Refusal{kDeviceElsewhere, "This R3LO device is bound to another account."};
    const std::string birthday = f.Get("birthday");
    // An empty birthday is stored as empty. Only a non-empty one must be a valid date.
    if (!birthday.empty()) RequireDate(birthday);
    // The wearer's body figures are read before the update so the comparison below can tell
    // whether height or weight changed.
    const Body before = BodyOf(db, sn);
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
    // The stored figures follow the wearer's new height or weight.
    if (const Body after = BodyOf(db, sn); after.heightCm != before.heightCm || after.weightKg != before.weightKg)
        RestoreFigures(db, sn);
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::PostUserImage(const FormFields& f, const std::string& picture) {
    if (!LooksLikePicture(picture)) throw Refusal{kBadInput, "The file is not a picture."};
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    db.Run("UPDATE users SET picture = ? WHERE sn = ?", {SqlBlob{picture}, sn});
    t.Commit();
    return Ok();
}

std::optional<std::string> ReferenceService::Impl::UserImage(const std::string& email) {
    auto db = Open();
    auto q = db.Query("SELECT picture FROM users WHERE email = ? AND picture IS NOT NULL", {Lower(email)});
    if (!q.Next()) return std::nullopt;
    return q.Row().Blob(0);
}

Json::Value ReferenceService::Impl::ChangePassword(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    // Both hash computations happen outside any transaction; the update then
    // applies only if the password did not change meanwhile.
    const auto hash = db.One("SELECT pwhash FROM users WHERE email = ?", {email});
    // An unknown e-mail and a wrong current password get the same refusal.
    if (!hash || !CheckPassword(*hash, f.Get("password"))) throw Refusal{kWrongPassword, "Wrong e-mail or password."};
    const std::string next = f.Get("newpassword");
    // Both limits count bytes of the submitted text, not characters.
    if (next.size() < 6) throw Refusal{kBadInput, "The new password must have at least six characters."};
    if (next.size() > kMaxText) throw Refusal{kBadInput, "The new password is too long."};
    const std::string nextHash = HashPassword(next);
    SqlTransaction t(db, true);
    // The WHERE on the old hash makes the update a compare-and-set: if another request changed the
    // password after it was read, no row matches.
    db.Run("UPDATE users SET pwhash = ? WHERE email = ? AND pwhash = ?", {nextHash, email, *hash});
    if (db.Changes() != 1) throw Refusal{kWrongPassword, "The password was changed meanwhile; please try again."};
    t.Commit();
    return Ok();
}

namespace {

constexpr std::time_t kResetValidity = 60 * 60;

// Each of the 32 digest bytes becomes two lowercase hex digits, high nibble first: the byte 0xA7
// gives "a7". The result is 64 characters long.
std::string Sha256Hex(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// A code from the link: letters and digits only, so it can stand in a page.
bool IsResetCode(const std::string& code) {
    // The test accepts any lowercase letter or digit, so every code ForgetPassword makes passes
    // it.
    return code.size() == 32 && std::all_of(code.begin(), code.end(),
                                            [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The title and body are inserted as given. Callers must pass text that is already safe to show as
// HTML.
void Page(httplib::Response& res, int status, const std::string& title, const std::string& body) {
    res.status = status;
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                        "</title></head><body style=\"font-family:sans-serif;max-width:30em;margin:3em auto\"><h1>" +
                        title + "</h1>" + body + "</body></html>",
                    "text/html; charset=utf-8");
}

}  // namespace

// Without a configured outbox, the folder sits next to the database file: "data/r3lo.db" gives
// "data/outbox", and a bare "r3lo.db" gives "./outbox".
std::string ReferenceService::Impl::OutboxFolder() const {
    if (!options.outbox.empty()) return options.outbox;
    const auto slash = options.databasePath.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : options.databasePath.substr(0, slash)) + "/outbox";
}

Json::Value ReferenceService::Impl::ForgetPassword(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    const std::int64_t sn = RequireAccount(db, email);
    // The password stays as it is: the owner gets a link with a one-time
    // code, valid for an hour, that lets them choose a new one.
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string code;
    // sizeof kAlphabet - 1 leaves out the terminating null, so randombytes_uniform picks only
    // among the alphabet's letters and digits, each equally likely.
    for (int i = 0; i < 32; ++i) code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    const std::time_t now = options.clock->Now();
    {
        SqlTransaction t(db, true);
        // Expired codes are pruned each time a new one is issued. Only the SHA-256 of the code is
        // stored, so the table alone cannot rebuild a working link.
        db.Run("DELETE FROM password_resets WHERE expires <= ?", {static_cast<std::int64_t>(now)});
        db.Run("INSERT INTO password_resets(code_hash, \"user\", expires) VALUES (?, ?, ?)",
               {Sha256Hex(code), sn, static_cast<std::int64_t>(now + kResetValidity)});
        t.Commit();
    }
    // A host containing ':' is an IPv6 literal, which URLs put in brackets before the port.
    const std::string link = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                             std::to_string(port) + "/reset?code=" + code;
    char date[64];
    const std::tm local = Clock::ToLocal(now);
    // This is the e-mail header date form: weekday, day, month, year, time and UTC offset.
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
    const std::string message =
        std::string("From: R3LO service <no-reply@localhost>\r\nTo: <") + email + ">\r\nDate: " + date +
        "\r\nSubject: Choose a new R3LO password\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
        "Someone asked for a new password for the R3LO account " +
        email +
        ".\r\n\r\n"
        "To choose one, open this link within an hour:\r\n\r\n" +
        link +
        "\r\n\r\n"
        "If it was not you, do nothing: your password stays as it is.\r\n";
    // When the message cannot be written, the code stays stored but no one receives it, and the
    // caller gets a service fault.
    if (!WriteOutboxMessage(OutboxFolder(), message)) {
        Log("password reset for " + email + ": the message could not be written to " + OutboxFolder());
        throw Refusal{kServiceFault, "The reset message could not be sent; please try again later."};
    }
    Log("password reset for " + email + ": a message is in the outbox");
    return Ok();
}

void ReferenceService::Impl::ResetPage(const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.get_param_value("code");
    // The code is embedded in the form's hidden field, so only a code that passes IsResetCode is
    // put into the page.
    if (!IsResetCode(code)) {
        Page(res, 400, "Link not valid", "<p>This link is not complete. Ask for a new one in the R3LO program.</p>");
        return;
    }
    Page(res, 200, "Choose a new R3LO password",
         "<form method=\"post\" action=\"/reset\"><input type=\"hidden\" name=\"code\" value=\"" + code +
             "\"><p><label>New password (at least six characters)<br><input type=\"password\" name=\"password\" "
             "minlength=\"6\" maxlength=\"127\" required></label></p><p><button>Set the password</button></p></form>");
}

void ReferenceService::Impl::ResetPassword(const httplib::Request& req, httplib::Response& res) {
    // This route parses the form body itself because it is not a JSON endpoint.
    const FormFields f = DecodeFormBody(req.body);
    const std::string code = f.Get("code");
    const std::string password = f.Get("password");
    try {
        if (!IsResetCode(code)) throw Refusal{kBadInput, "This link is not complete."};
        if (!IsUtf8(password)) throw Refusal{kBadInput, "The password is not valid text."};
        // As in Create, the hash is computed before any transaction so no write lock is held
        // during it.
        const std::string pwhash = NewPasswordHash(password);  // outside the transaction
        auto db = Open();
        SqlTransaction t(db, true);
        const std::string codeHash = Sha256Hex(code);
        // The code must be unused and unexpired. Marking it used in the same transaction makes a
        // second submission of the link fail.
        const auto user =
            db.One("SELECT \"user\" FROM password_resets WHERE code_hash = ? AND used = 0 AND expires > ?",
                   {codeHash, static_cast<std::int64_t>(options.clock->Now())});
        if (!user) throw Refusal{kNotAllowed, "This link was used already or is more than an hour old."};
        db.Run("UPDATE password_resets SET used = 1 WHERE code_hash = ?", {codeHash});
        db.Run("UPDATE users SET pwhash = ? WHERE sn = ?", {pwhash, std::stoll(*user)});
        // Clearing the account's failure entries lets the owner log in with the new password at
        // once, even if the account was locked.
        db.Run("DELETE FROM login_failures WHERE key = (SELECT 'account:' || email FROM users WHERE sn = ?)",
               {std::stoll(*user)});
        t.Commit();
        Page(res, 200, "Password set", "<p>Your new password is set. Log in with it in the R3LO program.</p>");
    } catch (const Refusal& r) {
        std::string text;
        // The refusal text is escaped for < and & before it goes into the HTML page.
        for (char c : r.message)
            text += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
        Page(res, 400, "Password not set", "<p>" + text + "</p>");
    } catch (const SqlError& e) {
        Log(std::string("database failure: ") + e.what());
        Page(res, 500, "Password not set", "<p>The service could not complete the request; please try again.</p>");
    }
}

Json::Value ReferenceService::Impl::RegisterDevice(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    const std::string mac = Trim(f.Get("mac"));
    // The identifier is trimmed before its length is checked, so surrounding spaces do not count
    // toward the 32 characters.
    if (mac.size() != 32) throw Refusal{kBadInput, "The device identifier must have 32 characters."};
    // A device held by another account is refused. Binding it again to the same account falls
    // through to the upsert, which replaces its rawdata.
    if (const auto holder = db.One("SELECT \"user\" FROM devices WHERE mac = ?", {mac});
        holder && std::stoll(*holder) != sn)
        throw Refusal{kDeviceElsewhere, "This R3LO device is bound to another account."};
    db.Run(
        "INSERT INTO devices(mac, \"user\", rawdata) VALUES (?, ?, ?) "
        "ON CONFLICT(mac) DO UPDATE SET \"user\" = excluded.\"user\", rawdata = excluded.rawdata",
        {mac, sn, RequireText(f.Get("rawdata"), "device data")});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::Unpair(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    SqlTransaction t(db, true);
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    // Both the profile's mac and the devices rows are cleared, so the device can then be bound to
    // any account.
    db.Run("UPDATE users SET mac = '' WHERE sn = ?", {sn});
    db.Run("DELETE FROM devices WHERE \"user\" = ?", {sn});
    t.Commit();
    return Ok();
}

Json::Value ReferenceService::Impl::DataFlag(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    // Record k is the day k days before today. Today's (0) is always
    // asked for again, as it keeps growing; the count stops at the first
    // day the service has.
    Json::Value flags(Json::arrayValue);
    const Date today = Today();
    // For example, if only yesterday is stored, the flags are [0, 1]. If none of the kFlagDays
    // days is stored, every flag is 0.
    for (int k = 0; k < kFlagDays; ++k) {
        const bool have =
            k > 0 && db.One("SELECT 1 FROM days WHERE \"user\" = ? AND date = ?", {sn, DateText(AddDays(today, -k))});
        flags.append(have ? 1 : 0);
        if (have) break;
    }
    Json::Value v = Ok();
    v["flag"] = flags;
    return v;
}

Json::Value ReferenceService::Impl::Import3(const FormFields& f, const httplib::Match&) {
    // The record goes through three checks: it must be hex, it must decode as a day record, and
    // its date must be real.
    const auto bytes = FromHex(f.Get("rawdata"));
    if (!bytes) throw Refusal{kBadInput, "The day record is not hexadecimal text."};
    const auto day = DecodeDayRecord(bytes->data(), bytes->size());
    if (!day) throw Refusal{kBadInput, "The day record cannot be read."};
    // The decoded date is formatted and parsed again, so impossible dates such as month 2, day 30
    // are refused here.
    const auto date = ParseDate([&] {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", day->year, day->month, day->day);
        return std::string(text);
    }());
    if (!date) throw Refusal{kBadInput, "The day record carries an impossible date."};
    // No pedometer recorded a day before 2000 or after tomorrow (a clock
    // ahead by a time zone).
    if (*date < Date{std::chrono::year(2000), std::chrono::January, std::chrono::day(1)} || *date > AddDays(Today(), 1))
        throw Refusal{kBadInput, "The day record's date " + DateText(*date) + " is not from 2000 to tomorrow."};
    auto db = Open();
    SqlTransaction t(db, true);
    // All checks that need no database run before the write transaction opens.
    const std::int64_t sn = RequireAccount(db, CallerEmail(f));
    // The same day uploaded again replaces the first one: an upload
    // repeated after an interruption never counts a day twice.
    const std::string record(bytes->begin(), bytes->end());
    // The goals sent with the upload are stored with the day, so each day keeps the goals that
    // applied when it was recorded.
    db.Run(
        "INSERT INTO days(\"user\", date, record, goal_step, goal_distance) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(\"user\", date) DO UPDATE SET record = excluded.record, goal_step = excluded.goal_step, "
        "goal_distance = excluded.goal_distance",
        {sn, DateText(*date), SqlBlob{record}, RequireInt(f.Get("goalsteps"), "step goal", 0, 1000000),
         RequireInt(f.Get("goalsdistance"), "distance goal", 0, 1000000)});
    // The figures are stored in the same transaction as the record, using the wearer's current
    // body values, so both are committed together or neither is.
    StoreFigures(db, sn, DateText(*date), record, BodyOf(db, sn));
    t.Commit();
    return Ok();
}
