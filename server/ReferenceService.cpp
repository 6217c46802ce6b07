#include "server/ReferenceService.h"

#include "platform/Clock.h"
#include "server/DayFigures.h"
#include "server/FormDecoding.h"
#include "server/Sql.h"
#include "sim/DayRecordFormat.h"

#include <httplib.h>
#include <json/json.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Refusal codes ("returnCode"); 0 is success.
constexpr int kUnknownAccount = 1;
constexpr int kWrongPassword = 2;
constexpr int kAccountExists = 3;
constexpr int kBadInput = 4;
constexpr int kNotFound = 5;
constexpr int kNotAllowed = 6;
constexpr int kDeviceElsewhere = 7;
constexpr int kServiceFault = 9;

constexpr std::size_t kMaxFormBody = 64 * 1024;
constexpr std::size_t kMaxPicture = 512 * 1024;
constexpr std::size_t kMaxText = 127;
constexpr int kFlagDays = 64;
constexpr int kSchemaVersion = 1;

// The JSON content type with a charset: cpp-httplib compresses exactly
// "application/json" when a request allows gzip, and answers here are never
// compressed.
const char kJson[] = "application/json; charset=utf-8";

struct Refusal {
    int code;
    std::string message;
};

Json::Value Ok() {
    Json::Value v(Json::objectValue);
    v["returnCode"] = 0;
    return v;
}

std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["precision"] = 10;
    return Json::writeString(builder, value);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool IsEmail(const std::string& email) {
    if (email.empty() || email.size() > kMaxText) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size()) return false;
    return std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= 0x20 || c == ',' || c == 0x7F; });
}

std::string RequireEmail(const std::string& raw) {
    const std::string email = Lower(Trim(raw));
    if (!IsEmail(email)) throw Refusal{kBadInput, "\"" + raw + "\" is not an e-mail address."};
    return email;
}

std::string RequireText(const std::string& text, const char* what, bool mayBeEmpty = true) {
    if (text.size() > kMaxText) throw Refusal{kBadInput, std::string("The ") + what + " is too long."};
    if (!mayBeEmpty && text.empty()) throw Refusal{kBadInput, std::string("The ") + what + " is missing."};
    return text;
}

std::int64_t RequireInt(const std::string& text, const char* what, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const std::string t = Trim(text);
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || value < low || value > high)
        throw Refusal{kBadInput, std::string("The ") + what + " \"" + text + "\" is not a number from " +
                                     std::to_string(low) + " to " + std::to_string(high) + "."};
    return value;
}

double RequireReal(const std::string& text, const char* what, double low, double high) {
    double value = 0;
    const std::string t = Trim(text);
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || !(value >= low && value <= high))
        throw Refusal{kBadInput, std::string("The ") + what + " \"" + text + "\" is not a number from " +
                                     std::to_string(static_cast<int>(low)) + " to " +
                                     std::to_string(static_cast<int>(high)) + "."};
    return value;
}

using Date = std::chrono::year_month_day;

std::optional<Date> ParseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (std::from_chars(text.data(), text.data() + 4, y).ptr != text.data() + 4 ||
        std::from_chars(text.data() + 5, text.data() + 7, m).ptr != text.data() + 7 ||
        std::from_chars(text.data() + 8, text.data() + 10, d).ptr != text.data() + 10)
        return std::nullopt;
    const Date date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!date.ok()) return std::nullopt;
    return date;
}

Date RequireDate(const std::string& text) {
    const auto date = ParseDate(text);
    if (!date) throw Refusal{kBadInput, "\"" + text + "\" is not a date (YYYY-MM-DD)."};
    return *date;
}

std::string DateText(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

Date AddDays(const Date& date, int days) { return Date(std::chrono::sys_days(date) + std::chrono::days(days)); }

// "a, b,,C" -> "a,b,c": trimmed, lower case, no empty or repeated entries.
std::string MemberList(const std::string& text) {
    std::string list;
    std::set<std::string> seen;
    std::stringstream pieces(text);
    for (std::string piece; std::getline(pieces, piece, ',');) {
        piece = Lower(Trim(piece));
        if (piece.empty() || !seen.insert(piece).second) continue;
        if (!IsEmail(piece)) throw Refusal{kBadInput, "\"" + piece + "\" is not an e-mail address."};
        if (!list.empty()) list += ',';
        list += piece;
    }
    if (list.size() > 1023) throw Refusal{kBadInput, "The member list is too long."};
    return list;
}

bool LooksLikePicture(const std::string& bytes) {
    static const std::string kJpeg("\xFF\xD8\xFF", 3), kPng("\x89PNG", 4), kGif("GIF8", 4), kBmp("BM", 2);
    return bytes.rfind(kJpeg, 0) == 0 || bytes.rfind(kPng, 0) == 0 || bytes.rfind(kGif, 0) == 0 ||
           bytes.rfind(kBmp, 0) == 0;
}

std::optional<std::vector<std::uint8_t>> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        const auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

Json::Value DoubleArray(const double* values, std::size_t n) {
    Json::Value a(Json::arrayValue);
    for (std::size_t i = 0; i < n; ++i) a.append(std::round(values[i] * 10) / 10);
    return a;
}

int Whole(double value) { return static_cast<int>(std::lround(value)); }

// The ten intensity members of a day ("idle" ... "vpacal").
void PutLevels(Json::Value& v, const DayFigures& f) {
    static const char* const kMinutes[5] = {"idle", "lpa", "gpa", "mpa", "vpa"};
    static const char* const kCalories[5] = {"idlecal", "lpacal", "gpacal", "mpacal", "vpacal"};
    for (int l = 0; l < 5; ++l) {
        v[kMinutes[l]] = f.minutesPerLevel[static_cast<std::size_t>(l)];
        v[kCalories[l]] = Whole(f.caloriePerLevel[static_cast<std::size_t>(l)]);
    }
}

}  // namespace

struct ReferenceService::Impl {
    explicit Impl(ServiceOptions o) : options(std::move(o)) {
        if (!options.clock) options.clock = &systemClock;
        if (!options.log) options.log = stderr;
    }

    ServiceOptions options;
    SystemClock systemClock;
    httplib::Server server;
    std::thread thread;
    int port = -1;

    void Log(const std::string& line) {
        std::fprintf(options.log, "r3lo-service: %s\n", line.c_str());
        std::fflush(options.log);
    }

    SqlConnection Open() { return SqlConnection(options.databasePath); }

    void Migrate();
    void Routes();
    std::string HashPassword(const std::string& password);
    bool CheckPassword(const std::string& hash, const std::string& password);
    std::string CreateAccount(SqlConnection& db, const FormFields& f);
    std::optional<DayFigures> Figures(SqlConnection& db, const std::string& email, const Date& date, Body body);
    Body BodyOf(SqlConnection& db, const std::string& email);
    Json::Value Profile(SqlConnection& db, const std::string& email);
    std::int64_t RequireAccount(SqlConnection& db, const std::string& email);
    Json::Value GroupJson(SqlConnection& db, std::int64_t sn);
    Date Today() const {
        const std::tm t = Clock::ToLocal(options.clock->Now());
        return Date{std::chrono::year(t.tm_year + 1900), std::chrono::month(static_cast<unsigned>(t.tm_mon + 1)),
                    std::chrono::day(static_cast<unsigned>(t.tm_mday))};
    }

    // A request handler: gets the decoded form (query or body) and the path
    // captures, answers JSON. Refusals and failures become "returnCode".
    using JsonHandler = std::function<Json::Value(const FormFields&, const httplib::Match&)>;
    void Answer(httplib::Response& res, const JsonHandler& handler, const FormFields& form, const httplib::Match& m);
    void GetJson(const char* pattern, JsonHandler handler);
    void PostForm(const char* pattern, JsonHandler handler);
    void PostPicture(const char* pattern,
                     std::function<Json::Value(const FormFields&, const std::string& picture)> handler);
    void GetPicture(const char* pattern, std::function<std::optional<std::string>(const std::string&)> lookup);
};

ReferenceService::ReferenceService(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    impl_->Migrate();
    impl_->Routes();
}

ReferenceService::~ReferenceService() { Stop(); }

int ReferenceService::Bind(const std::string& host, int port) {
    impl_->server.set_tcp_nodelay(true);
    impl_->server.set_payload_max_length(2 * kMaxPicture);
    if (port == 0) {
        impl_->port = impl_->server.bind_to_any_port(host);
    } else {
        impl_->port = impl_->server.bind_to_port(host, port) ? port : -1;
    }
    return impl_->port;
}

void ReferenceService::Run() {
    impl_->Log("listening on port " + std::to_string(impl_->port));
    impl_->server.listen_after_bind();
}

void ReferenceService::Start() {
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs: wait for it (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl_->server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

void ReferenceService::Stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int ReferenceService::Port() const { return impl_->port; }

void ReferenceService::Impl::Migrate() {
    SqlConnection db = Open();
    db.Run("PRAGMA journal_mode = WAL");
    SqlTransaction t(db, true);
    db.Run("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    const int version = std::stoi(db.One("SELECT value FROM meta WHERE key = 'schema'").value_or("0"));
    if (version > kSchemaVersion) throw std::runtime_error("the database was made by a newer r3lo-service");
    if (version < 1) {
        db.Run(R"(CREATE TABLE users(
            sn INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, pwhash TEXT NOT NULL,
            mobile TEXT NOT NULL DEFAULT '', firstname TEXT NOT NULL DEFAULT '', lastname TEXT NOT NULL DEFAULT '',
            country TEXT NOT NULL DEFAULT '', sex INTEGER NOT NULL DEFAULT 0, state TEXT NOT NULL DEFAULT '',
            birthday TEXT NOT NULL DEFAULT '', weight REAL NOT NULL DEFAULT 70, height REAL NOT NULL DEFAULT 170,
            length REAL NOT NULL DEFAULT 80, mac TEXT NOT NULL DEFAULT '',
            goal_step INTEGER NOT NULL DEFAULT 10000, goal_distance INTEGER NOT NULL DEFAULT 7500,
            nickname TEXT NOT NULL DEFAULT '', startTime TEXT NOT NULL DEFAULT '', endTime TEXT NOT NULL DEFAULT '',
            activateType TEXT NOT NULL DEFAULT '',
            activityArrayData TEXT NOT NULL DEFAULT '1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0',
            picture BLOB))");
        db.Run(R"(CREATE TABLE devices(mac TEXT PRIMARY KEY,
            user INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE, rawdata TEXT NOT NULL))");
        db.Run(R"(CREATE TABLE days(user INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE,
            date TEXT NOT NULL, record BLOB NOT NULL, goal_step INTEGER NOT NULL, goal_distance INTEGER NOT NULL,
            PRIMARY KEY(user, date)))");
        db.Run("CREATE INDEX days_by_date ON days(date)");
        db.Run(R"(CREATE TABLE activities(sn INTEGER PRIMARY KEY,
            owner INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE, title TEXT NOT NULL,
            start TEXT NOT NULL, end TEXT NOT NULL, type INTEGER NOT NULL, alert INTEGER NOT NULL,
            member TEXT NOT NULL, local TEXT NOT NULL, note TEXT NOT NULL))");
        db.Run(R"(CREATE TABLE groups(sn INTEGER PRIMARY KEY, name TEXT NOT NULL,
            owner INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE, picture BLOB))");
        db.Run(R"(CREATE TABLE group_people(grp INTEGER NOT NULL REFERENCES groups(sn) ON DELETE CASCADE,
            email TEXT NOT NULL, state TEXT NOT NULL CHECK(state IN ('member', 'invited')),
            PRIMARY KEY(grp, email)))");
        db.Run(R"(CREATE TABLE password_resets(user INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE,
            requested TEXT NOT NULL))");
        db.Run("INSERT OR REPLACE INTO meta(key, value) VALUES ('schema', ?)", {std::string("1")});
    }
    t.Commit();
}

std::string ReferenceService::Impl::HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    const auto ops = options.fastHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = options.fastHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0)
        throw Refusal{kServiceFault, "The password could not be stored."};
    return hash;
}

bool ReferenceService::Impl::CheckPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::int64_t ReferenceService::Impl::RequireAccount(SqlConnection& db, const std::string& email) {
    const auto sn = db.One("SELECT sn FROM users WHERE email = ?", {email});
    if (!sn) throw Refusal{kUnknownAccount, "There is no account for " + email + "."};
    return std::stoll(*sn);
}

Body ReferenceService::Impl::BodyOf(SqlConnection& db, const std::string& email) {
    auto q = db.Query("SELECT height, weight FROM users WHERE email = ?", {email});
    Body body;
    if (q.Next()) body = Body{q.Row().Real(0), q.Row().Real(1)};
    return body;
}

std::optional<DayFigures> ReferenceService::Impl::Figures(SqlConnection& db, const std::string& email,
                                                          const Date& date, Body body) {
    auto q = db.Query("SELECT d.record FROM days d JOIN users u ON u.sn = d.user WHERE u.email = ? AND d.date = ?",
                      {email, DateText(date)});
    if (!q.Next()) return std::nullopt;
    const std::string record = q.Row().Blob(0);
    const auto day = DecodeDayRecord(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    if (!day) return std::nullopt;
    return FiguresOfDay(*day, body);
}

Json::Value ReferenceService::Impl::Profile(SqlConnection& db, const std::string& email) {
    auto q = db.Query(
        "SELECT sn, email, mobile, firstname, lastname, country, sex, state, birthday, weight, height, length, mac, "
        "goal_step, goal_distance, nickname, startTime, endTime, activateType, activityArrayData "
        "FROM users WHERE email = ?",
        {email});
    if (!q.Next()) throw Refusal{kUnknownAccount, "There is no account for " + email + "."};
    const SqlRow r = q.Row();
    Json::Value v = Ok();
    v["sn"] = std::to_string(r.Int(0));
    v["email"] = r.Text(1);
    v["mobile"] = r.Text(2);
    v["password"] = "";  // never the password nor its hash
    v["firstname"] = r.Text(3);
    v["lastname"] = r.Text(4);
    v["country"] = r.Text(5);
    v["sex"] = static_cast<Json::Int64>(r.Int(6));
    v["state"] = r.Text(7);
    v["birthday"] = r.Text(8);
    v["weight"] = r.Real(9);
    v["height"] = r.Real(10);
    v["length"] = r.Real(11);
    v["facebookID"] = "";
    v["googlePlus"] = "";
    v["linkIn"] = "";
    v["mac"] = r.Text(12);
    v["goal_step"] = static_cast<Json::Int64>(r.Int(13));
    v["goal_distance"] = static_cast<Json::Int64>(r.Int(14));
    v["nickname"] = r.Text(15);
    v["startTime"] = r.Text(16);
    v["endTime"] = r.Text(17);
    v["activateType"] = r.Text(18);
    v["activityArrayData"] = r.Text(19);
    return v;
}

std::string ReferenceService::Impl::CreateAccount(SqlConnection& db, const FormFields& f) {
    const std::string email = RequireEmail(f.Get("email"));
    const std::string password = f.Get("password");
    if (password.size() < 6) throw Refusal{kBadInput, "The password must have at least six characters."};
    if (password.size() > kMaxText) throw Refusal{kBadInput, "The password is too long."};
    if (db.One("SELECT 1 FROM users WHERE email = ?", {email}))
        throw Refusal{kAccountExists, "An account for " + email + " exists already."};
    const std::string birthday = f.Get("birthday");
    if (!birthday.empty()) RequireDate(birthday);
    db.Run(
        "INSERT INTO users(email, pwhash, nickname, firstname, lastname, mobile, country, state, sex, birthday, "
        "weight, height, length) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {email, HashPassword(password), RequireText(f.Get("nickname"), "nickname"),
         RequireText(f.Get("firstname"), "first name"), RequireText(f.Get("lastname"), "last name"),
         RequireText(f.Get("mobile"), "phone number"), RequireText(f.Get("country"), "country"),
         RequireText(f.Get("state"), "state"), RequireInt(f.Get("sex"), "sex", 0, 1), birthday,
         RequireReal(f.Get("weight"), "weight", 1, 500), RequireReal(f.Get("height"), "height", 1, 300),
         RequireReal(f.Get("length"), "length", 1, 300)});
    return email;
}

Json::Value ReferenceService::Impl::GroupJson(SqlConnection& db, std::int64_t sn) {
    auto q = db.Query(
        "SELECT g.name, u.email, g.picture IS NOT NULL FROM groups g JOIN users u ON u.sn = g.owner WHERE g.sn = ?",
        {sn});
    Json::Value v(Json::objectValue);
    if (!q.Next()) return v;
    v["sn"] = static_cast<Json::Int64>(sn);
    v["name"] = q.Row().Text(0);
    v["email"] = q.Row().Text(1);
    v["icon"] = q.Row().Int(2) ? std::to_string(sn) : std::string();
    for (const char* state : {"member", "invited"}) {
        std::string list;
        auto people = db.Query("SELECT email FROM group_people WHERE grp = ? AND state = ? ORDER BY rowid",
                               {sn, std::string(state)});
        while (people.Next()) list += (list.empty() ? "" : ",") + people.Row().Text(0);
        v[state] = list;
    }
    return v;
}

void ReferenceService::Impl::Answer(httplib::Response& res, const JsonHandler& handler, const FormFields& form,
                                    const httplib::Match& m) {
    Json::Value answer;
    try {
        answer = handler(form, m);
    } catch (const Refusal& r) {
        answer = Json::Value(Json::objectValue);
        answer["returnCode"] = r.code;
        answer["message"] = r.message;
    } catch (const SqlError& e) {
        Log(std::string("database failure: ") + e.what());
        answer = Json::Value(Json::objectValue);
        answer["returnCode"] = kServiceFault;
        answer["message"] = "The service could not complete the request; please try again.";
    }
    res.status = 200;
    if (answer.isArray() || answer.isObject()) res.set_content(Write(answer), kJson);
}

void ReferenceService::Impl::GetJson(const char* pattern, JsonHandler handler) {
    server.Get(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
        FormFields form;
        for (const auto& [key, value] : req.params) form.fields.emplace_back(key, value);
        Answer(res, handler, form, req.matches);
    });
}

void ReferenceService::Impl::PostForm(const char* pattern, JsonHandler handler) {
    server.Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
        std::string body;
        bool tooLong = false;
        if (req.is_multipart_form_data()) {
            reader([](const httplib::MultipartFormData&) { return true; },
                   [](const char*, size_t) { return true; });
        } else {
            reader([&](const char* data, size_t length) {
                if (body.size() + length > kMaxFormBody) tooLong = true;
                if (!tooLong) body.append(data, length);
                return true;
            });
        }
        if (tooLong || req.is_multipart_form_data()) {
            Answer(res, [tooLong](const FormFields&, const httplib::Match&) -> Json::Value {
                throw Refusal{kBadInput, tooLong ? "The request is too long." : "A form body was expected."};
            }, {}, req.matches);
            return;
        }
        Answer(res, handler, DecodeFormBody(body), req.matches);
    });
}

void ReferenceService::Impl::PostPicture(
    const char* pattern, std::function<Json::Value(const FormFields&, const std::string&)> handler) {
    server.Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
        FormFields form;
        std::string picture;
        std::string* current = nullptr;
        bool tooLong = false;
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    if (part.name == "fileToUpload") {
                        current = &picture;
                    } else {
                        form.fields.emplace_back(part.name, std::string());
                        current = &form.fields.back().second;
                    }
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (current->size() + length > kMaxPicture) tooLong = true;
                    if (!tooLong) current->append(data, length);
                    return true;
                });
        } else {
            reader([](const char*, size_t) { return true; });
        }
        Answer(res, [&](const FormFields& f, const httplib::Match& m) -> Json::Value {
            if (!req.is_multipart_form_data()) throw Refusal{kBadInput, "A picture upload was expected."};
            if (tooLong) throw Refusal{kBadInput, "The picture is larger than 512 KB."};
            (void)m;
            return handler(f, picture);
        }, form, req.matches);
    });
}

void ReferenceService::Impl::GetPicture(const char* pattern,
                                        std::function<std::optional<std::string>(const std::string&)> lookup) {
    server.Get(pattern, [this, lookup](const httplib::Request& req, httplib::Response& res) {
        try {
            if (const auto bytes = lookup(req.matches[1].str())) {
                res.status = 200;
                res.set_content(*bytes, bytes->rfind("\x89PNG", 0) == 0 ? "image/png" : "image/jpeg");
                return;
            }
        } catch (const SqlError& e) {
            Log(std::string("database failure: ") + e.what());
        }
        res.status = 404;
        res.set_content("no picture", "text/plain; charset=utf-8");
    });
}

void ReferenceService::Impl::Routes() {
    using M = const httplib::Match&;
    using F = const FormFields&;

    // Accounts.
    PostForm("/api/Login/", [this](F f, M) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        auto q = db.Query("SELECT pwhash, mac FROM users WHERE email = ?", {email});
        if (!q.Next() || !CheckPassword(q.Row().Text(0), f.Get("password")))
            throw Refusal{kWrongPassword, "Wrong e-mail or password."};
        Json::Value v = Ok();
        v["mac"] = q.Row().Text(1);
        return v;
    });
    PostForm("/api/Create/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        CreateAccount(db, f);
        t.Commit();
        return Ok();
    });
    GetJson("/api/User/", [this](F f, M) {
        SqlConnection db = Open();
        return Profile(db, Lower(Trim(f.Get("email"))));
    });
    GetJson(R"(/api/User/(.+))", [this](F, M m) {
        SqlConnection db = Open();
        auto q = db.Query("SELECT firstname, lastname FROM users WHERE email = ?", {Lower(m[1].str())});
        if (!q.Next()) throw Refusal{kUnknownAccount, "There is no account for " + m[1].str() + "."};
        Json::Value v = Ok();
        v["firstname"] = q.Row().Text(0);
        v["lastname"] = q.Row().Text(1);
        return v;
    });
    PostForm("/api/User/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::string email = Lower(Trim(f.Get("email")));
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
            {RequireText(f.Get("mobile"), "phone number"), RequireText(f.Get("firstname"), "first name"),
             RequireText(f.Get("lastname"), "last name"), RequireText(f.Get("country"), "country"),
             RequireInt(f.Get("sex"), "sex", 0, 1), RequireText(f.Get("state"), "state"), birthday,
             RequireReal(f.Get("weight"), "weight", 1, 500), RequireReal(f.Get("height"), "height", 1, 300),
             RequireReal(f.Get("length"), "length", 1, 300), RequireText(mac, "device identifier"),
             RequireInt(f.Get("goal_step"), "step goal", 0, 1000000),
             RequireInt(f.Get("goal_distance"), "distance goal", 0, 1000000),
             RequireText(f.Get("nickname"), "nickname"), RequireText(f.Get("startTime"), "start time"),
             RequireText(f.Get("endTime"), "end time"), RequireText(f.Get("activateType"), "activity kind"),
             f.Get("activityArrayData"), RequireText(f.Get("activityArrayData"), "activity choice"), sn});
        t.Commit();
        return Ok();
    });
    PostPicture("/api/UserImage/", [this](F f, const std::string& picture) {
        if (!LooksLikePicture(picture)) throw Refusal{kBadInput, "The file is not a picture."};
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t sn = RequireAccount(db, Lower(Trim(f.Get("email"))));
        SqlStatement(db.Handle(), "UPDATE users SET picture = CAST(? AS BLOB) WHERE sn = ?", {picture, sn}).Next();
        t.Commit();
        return Ok();
    });
    GetPicture(R"(/api/UserImage/(.+))", [this](const std::string& email) -> std::optional<std::string> {
        SqlConnection db = Open();
        auto q = db.Query("SELECT picture FROM users WHERE email = ? AND picture IS NOT NULL", {Lower(email)});
        if (!q.Next()) return std::nullopt;
        return q.Row().Blob(0);
    });
    PostForm("/api/ChangePassword/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::string email = Lower(Trim(f.Get("email")));
        const auto hash = db.One("SELECT pwhash FROM users WHERE email = ?", {email});
        if (!hash || !CheckPassword(*hash, f.Get("password")))
            throw Refusal{kWrongPassword, "Wrong e-mail or password."};
        const std::string next = f.Get("newpassword");
        if (next.size() < 6) throw Refusal{kBadInput, "The new password must have at least six characters."};
        if (next.size() > kMaxText) throw Refusal{kBadInput, "The new password is too long."};
        db.Run("UPDATE users SET pwhash = ? WHERE email = ?", {HashPassword(next), email});
        t.Commit();
        return Ok();
    });
    PostForm("/api/ForgetPassword/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::string email = Lower(Trim(f.Get("email")));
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
    });

    // Device.
    PostForm("/api/R3LOReg/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t sn = RequireAccount(db, Lower(Trim(f.Get("email"))));
        const std::string mac = Trim(f.Get("mac"));
        if (mac.size() != 32) throw Refusal{kBadInput, "The device identifier must have 32 characters."};
        if (const auto holder = db.One("SELECT user FROM devices WHERE mac = ?", {mac});
            holder && std::stoll(*holder) != sn)
            throw Refusal{kDeviceElsewhere, "This R3LO device is bound to another account."};
        db.Run("INSERT OR REPLACE INTO devices(mac, user, rawdata) VALUES (?, ?, ?)",
               {mac, sn, RequireText(f.Get("rawdata"), "device data")});
        t.Commit();
        return Ok();
    });
    PostForm("/api/Unpair/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t sn = RequireAccount(db, Lower(Trim(f.Get("email"))));
        db.Run("UPDATE users SET mac = '' WHERE sn = ?", {sn});
        db.Run("DELETE FROM devices WHERE user = ?", {sn});
        t.Commit();
        return Ok();
    });
    GetJson("/api/DataFlag/", [this](F f, M) {
        SqlConnection db = Open();
        const std::int64_t sn = RequireAccount(db, Lower(Trim(f.Get("email"))));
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
    });
    PostForm("/api/Import3/", [this](F f, M) {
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
        const std::int64_t sn = RequireAccount(db, Lower(Trim(f.Get("email"))));
        // The same day uploaded again replaces the first one: an upload
        // repeated after an interruption never counts a day twice.
        db.Run("INSERT OR REPLACE INTO days(user, date, record, goal_step, goal_distance) "
               "VALUES (?, ?, CAST(? AS BLOB), ?, ?)",
               {sn, DateText(*date), std::string(bytes->begin(), bytes->end()),
                RequireInt(f.Get("goalsteps"), "step goal", 0, 1000000),
                RequireInt(f.Get("goalsdistance"), "distance goal", 0, 1000000)});
        t.Commit();
        return Ok();
    });

    // Figures.
    GetJson("/api/Daily4/", [this](F f, M) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        RequireAccount(db, email);
        const Date date = RequireDate(f.Get("date"));
        const DayFigures d = Figures(db, email, date, BodyOf(db, email)).value_or(DayFigures{});
        Json::Value v = Ok();
        v["steps"] = d.steps;
        Json::Value hours(Json::arrayValue);
        for (int s : d.stepsPerHour) hours.append(s);
        v["stepsdetail"] = hours;
        v["distance"] = std::round(d.distance * 10) / 10;
        v["distancedetail"] = DoubleArray(d.distancePerHour.data(), d.distancePerHour.size());
        v["activityTime"] = d.activityTime;
        v["calorie"] = std::round(d.calorie * 10) / 10;
        std::string perType;
        for (double kcal : d.caloriePerType) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.1f", perType.empty() ? "" : ",", kcal);
            perType += text;
        }
        v["calorie4type"] = perType;
        v["elevation"] = 0;
        v["floor"] = 0;
        auto goals = db.Query(
            "SELECT COALESCE(d.goal_step, u.goal_step), COALESCE(d.goal_distance, u.goal_distance) FROM users u "
            "LEFT JOIN days d ON d.user = u.sn AND d.date = ? WHERE u.email = ?",
            {DateText(date), email});
        goals.Next();
        v["goal_step"] = static_cast<Json::Int64>(goals.Row().Int(0));
        v["goal_distance"] = static_cast<Json::Int64>(goals.Row().Int(1));
        v["alert"] = d.alert;
        v["mvpa"] = d.mvpa;
        PutLevels(v, d);
        return v;
    });
    auto period = [this](F f, int days, bool month) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        RequireAccount(db, email);
        Date first = RequireDate(f.Get("date"));
        if (month) first = Date{first.year(), first.month(), std::chrono::day(1)};
        const Body body = BodyOf(db, email);
        Json::Value v = Ok();
        Json::Value steps(Json::arrayValue), distance(Json::arrayValue), calorie(Json::arrayValue),
            levels(Json::arrayValue);
        int totalSteps = 0, activity = 0, mvpa = 0;
        double totalDistance = 0, totalCalorie = 0;
        for (int i = 0; i < days; ++i) {
            const Date date = AddDays(first, i);
            DayFigures d;
            if (!month || date.month() == first.month()) d = Figures(db, email, date, body).value_or(DayFigures{});
            steps.append(d.steps);
            distance.append(std::round(d.distance * 10) / 10);
            calorie.append(std::round(d.calorie * 10) / 10);
            Json::Value day(Json::objectValue);
            PutLevels(day, d);
            levels.append(day);
            totalSteps += d.steps;
            totalDistance += d.distance;
            totalCalorie += d.calorie;
            activity += d.activityTime;
            mvpa += d.mvpa;
        }
        v["steps"] = totalSteps;
        v["stepsdetail"] = steps;
        v["distance"] = std::round(totalDistance * 10) / 10;
        v["distancedetail"] = distance;
        v["activityTime"] = activity;
        v["calorie"] = std::round(totalCalorie * 10) / 10;
        v["caloriedetail"] = calorie;
        v["mvpa"] = mvpa;
        v["mvpaArray"] = levels;
        return v;
    };
    GetJson("/api/Weekly3/", [period](F f, M) { return period(f, 7, false); });
    GetJson("/api/Monthly3/", [period](F f, M) { return period(f, 31, true); });
    GetJson("/api/Daily3/", [this](F f, M) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        RequireAccount(db, email);
        const DayFigures d =
            Figures(db, email, RequireDate(f.Get("date")), BodyOf(db, email)).value_or(DayFigures{});
        Json::Value v = Ok();
        v["steps"] = d.steps;
        v["distance"] = Whole(d.distance);
        v["calorie"] = Whole(d.calorie);
        return v;
    });
    GetJson(R"(/api/r3lo(\d{4}-\d{2}-\d{2}))", [this](F, M m) {
        SqlConnection db = Open();
        const Date date = RequireDate(m[1].str());
        auto q = db.Query("SELECT u.email, u.height, u.weight FROM days d JOIN users u ON u.sn = d.user "
                          "WHERE d.date = ?",
                          {DateText(date)});
        int people = 0;
        double steps = 0, distance = 0, calorie = 0;
        while (q.Next()) {
            const auto d = Figures(db, q.Row().Text(0), date, Body{q.Row().Real(1), q.Row().Real(2)});
            if (!d) continue;
            ++people;
            steps += d->steps;
            distance += d->distance;
            calorie += d->calorie;
        }
        Json::Value v = Ok();
        v["steps"] = people ? Whole(steps / people) : 0;
        v["distance"] = people ? Whole(distance / people) : 0;
        v["calorie"] = people ? Whole(calorie / people) : 0;
        v["people"] = people;
        return v;
    });
    GetJson(R"(/api/Record/(.+))", [this](F, M m) {
        SqlConnection db = Open();
        const std::string email = Lower(m[1].str());
        RequireAccount(db, email);
        const Body body = BodyOf(db, email);
        auto q = db.Query("SELECT d.date FROM days d JOIN users u ON u.sn = d.user WHERE u.email = ?", {email});
        int days = 0;
        double best[3] = {0, 0, 0}, sum[3] = {0, 0, 0};
        while (q.Next()) {
            const auto d = Figures(db, email, *ParseDate(q.Row().Text(0)), body);
            if (!d) continue;
            const double values[3] = {static_cast<double>(d->steps), d->distance, d->calorie};
            ++days;
            for (int i = 0; i < 3; ++i) {
                best[i] = std::max(best[i], values[i]);
                sum[i] += values[i];
            }
        }
        Json::Value v = Ok();
        v["bestStep"] = Whole(best[0]);
        v["bestDis"] = Whole(best[1]);
        v["bestCal"] = Whole(best[2]);
        v["avgStep"] = days ? Whole(sum[0] / days) : 0;
        v["avgDis"] = days ? Whole(sum[1] / days) : 0;
        v["avgCal"] = days ? Whole(sum[2] / days) : 0;
        return v;
    });

    // Activities.
    PostForm("/api/Activity/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t owner = RequireAccount(db, Lower(Trim(f.Get("email"))));
        const std::string start = f.Get("start");
        const std::string end = f.Get("end");
        RequireDate(start);
        RequireDate(end);
        db.Run("INSERT INTO activities(owner, title, start, end, type, alert, member, local, note) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {owner, RequireText(f.Get("title"), "title", false), RequireText(start, "start"),
                RequireText(end, "end"), RequireInt(f.Get("type"), "activity type", 0, 23),
                RequireInt(f.Get("alert"), "alert", 0, 2), MemberList(f.Get("member")),
                RequireText(f.Get("local"), "place"), f.Get("note").substr(0, 1023)});
        Json::Value v = Ok();
        v["sn"] = static_cast<Json::Int64>(db.LastInsertId());
        t.Commit();
        return v;
    });
    GetJson("/api/Activity/", [this](F f, M) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        const Date date = RequireDate(f.Get("date"));
        auto q = db.Query(
            "SELECT a.sn, u.email, a.type, a.title, a.start, a.end, a.member, a.alert, a.local, a.note "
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
    });
    PostForm("/api/ActivityDelete/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t user = RequireAccount(db, Lower(Trim(f.Get("email"))));
        const std::int64_t sn = RequireInt(f.Get("sn"), "activity number", 0, INT64_MAX);
        const auto owner = db.One("SELECT owner FROM activities WHERE sn = ?", {sn});
        if (!owner) throw Refusal{kNotFound, "There is no such activity."};
        if (std::stoll(*owner) != user) throw Refusal{kNotAllowed, "Only its owner may delete an activity."};
        db.Run("DELETE FROM activities WHERE sn = ?", {sn});
        t.Commit();
        return Ok();
    });
    PostForm("/api/ActivityUpdate/", [this](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t sn = RequireInt(f.Get("sn"), "activity number", 0, INT64_MAX);
        const std::string members = MemberList(f.Get("member"));
        db.Run("UPDATE activities SET member = ? WHERE sn = ?", {members, sn});
        if (db.Changes() == 0) throw Refusal{kNotFound, "There is no such activity."};
        t.Commit();
        return Ok();
    });

    // Groups.
    PostPicture("/api/Group/", [this](F f, const std::string& picture) {
        if (!picture.empty() && !LooksLikePicture(picture)) throw Refusal{kBadInput, "The file is not a picture."};
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const std::int64_t owner = RequireAccount(db, Lower(Trim(f.Get("email"))));
        const std::string name = Trim(f.Get("groupname"));
        RequireText(name, "group name", false);
        SqlStatement(db.Handle(), "INSERT INTO groups(name, owner, picture) VALUES (?, ?, CAST(? AS BLOB))",
                     {name, owner, picture.empty() ? SqlValue(nullptr) : SqlValue(picture)})
            .Next();
        Json::Value v = Ok();
        v["sn"] = static_cast<Json::Int64>(db.LastInsertId());
        t.Commit();
        return v;
    });
    GetJson("/api/Group/", [this](F f, M) {
        SqlConnection db = Open();
        const std::string email = Lower(Trim(f.Get("email")));
        RequireAccount(db, email);
        Json::Value v = Ok();
        auto fill = [&](const char* key, const std::string& sql) {
            Json::Value list(Json::arrayValue);
            std::vector<std::int64_t> sns;
            for (auto q = db.Query(sql, {email}); q.Next();) sns.push_back(q.Row().Int(0));
            for (std::int64_t sn : sns) list.append(GroupJson(db, sn));
            v[key] = list;
        };
        fill("group", "SELECT g.sn FROM groups g JOIN users u ON u.sn = g.owner WHERE u.email = ? ORDER BY g.sn");
        fill("member", "SELECT grp FROM group_people WHERE email = ? AND state = 'member' ORDER BY grp");
        fill("invited", "SELECT grp FROM group_people WHERE email = ? AND state = 'invited' ORDER BY grp");
        return v;
    });
    GetPicture(R"(/api/Group/(.+))", [this](const std::string& icon) -> std::optional<std::string> {
        std::int64_t sn = 0;
        if (std::from_chars(icon.data(), icon.data() + icon.size(), sn).ptr != icon.data() + icon.size())
            return std::nullopt;
        SqlConnection db = Open();
        auto q = db.Query("SELECT picture FROM groups WHERE sn = ? AND picture IS NOT NULL", {sn});
        if (!q.Next()) return std::nullopt;
        return q.Row().Blob(0);
    });
    // The group and the person a group request names, checked.
    struct GroupTarget {
        std::int64_t sn;
        std::string email;
        std::string owner;
    };
    auto target = [this](SqlConnection& db, F f) {
        GroupTarget g{RequireInt(f.Get("sn"), "group number", 0, INT64_MAX), RequireEmail(f.Get("email")), {}};
        const auto owner = db.One("SELECT u.email FROM groups g JOIN users u ON u.sn = g.owner WHERE g.sn = ?", {g.sn});
        if (!owner) throw Refusal{kNotFound, "There is no such group."};
        g.owner = *owner;
        return g;
    };
    PostForm("/api/GroupDelete/", [this, target](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const GroupTarget g = target(db, f);
        if (g.email != g.owner) throw Refusal{kNotAllowed, "Only its owner may dismiss a group."};
        db.Run("DELETE FROM groups WHERE sn = ?", {g.sn});
        t.Commit();
        return Ok();
    });
    PostForm("/api/GroupRemoveUser/", [this, target](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const GroupTarget g = target(db, f);
        if (g.email == g.owner) throw Refusal{kNotAllowed, "The owner cannot leave a group; dismiss it instead."};
        db.Run("DELETE FROM group_people WHERE grp = ? AND email = ?", {g.sn, g.email});
        if (db.Changes() == 0) throw Refusal{kNotFound, g.email + " is neither a member nor invited."};
        t.Commit();
        return Ok();
    });
    PostForm("/api/GroupJoin/", [this, target](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const GroupTarget g = target(db, f);
        db.Run("UPDATE group_people SET state = 'member' WHERE grp = ? AND email = ? AND state = 'invited'",
               {g.sn, g.email});
        if (db.Changes() == 0) throw Refusal{kNotAllowed, "Only an invited person may join a group."};
        t.Commit();
        return Ok();
    });
    PostForm("/api/GroupInvite/", [this, target](F f, M) {
        SqlConnection db = Open();
        SqlTransaction t(db, true);
        const GroupTarget g = target(db, f);
        if (g.email == g.owner) throw Refusal{kNotAllowed, g.email + " owns this group."};
        if (db.One("SELECT 1 FROM group_people WHERE grp = ? AND email = ?", {g.sn, g.email}))
            throw Refusal{kAccountExists, g.email + " is in this group or invited already."};
        db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'invited')", {g.sn, g.email});
        t.Commit();
        return Ok();
    });

    // Anything else: a clear refusal, not a bare 404 page.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        Json::Value v(Json::objectValue);
        v["returnCode"] = kNotFound;
        v["message"] = "Unknown request " + req.method + " " + req.path + ".";
        res.set_content(Write(v), kJson);
    });
}

void ReferenceService::SeedDemo() {
    Impl& s = *impl_;
    SqlConnection db = s.Open();
    SqlTransaction t(db, true);
    if (db.One("SELECT 1 FROM users WHERE email = ?", {std::string(kDemoEmail)})) return;

    struct Person {
        const char* email;
        const char* first;
        const char* last;
        const char* nickname;
        int sex;
        double weight, height;
        std::uint32_t seed;  // 0: no days
    };
    const Person people[] = {
        {kDemoEmail, "Dana", "Demo", "DANA", 1, 64, 168, 0},
        {"ann@r3lo.example", "Ann", "Lee", "ANN", 1, 58, 162, 11},
        {"bob@r3lo.example", "Bob", "Marsh", "BOB", 0, 82, 181, 12},
        {"cy@r3lo.example", "Cy", "Okafor", "CY", 0, 75, 176, 13},
    };
    const Date today = s.Today();
    for (const Person& p : people) {
        FormFields f;
        f.fields = {{"email", p.email},
                    {"password", kDemoPassword},
                    {"nickname", p.nickname},
                    {"firstname", p.first},
                    {"lastname", p.last},
                    {"country", "Taiwan"},
                    {"state", "Taipei"},
                    {"sex", std::to_string(p.sex)},
                    {"birthday", "1988-04-12"},
                    {"weight", std::to_string(p.weight)},
                    {"height", std::to_string(p.height)},
                    {"length", "80"}};
        const std::string email = s.CreateAccount(db, f);
        if (!p.seed) continue;
        const std::int64_t sn = s.RequireAccount(db, email);
        for (int k = 1; k <= 42; ++k) {
            const Date date = AddDays(today, -k);
            const auto record = EncodeDayRecord(GenerateDay(p.seed, static_cast<int>(date.year()),
                                                            static_cast<int>(static_cast<unsigned>(date.month())),
                                                            static_cast<int>(static_cast<unsigned>(date.day()))));
            db.Run("INSERT INTO days(user, date, record, goal_step, goal_distance) VALUES (?, ?, CAST(? AS BLOB), "
                   "10000, 7500)",
                   {sn, DateText(date), std::string(record.begin(), record.end())});
        }
    }
    const auto owner = [&](const char* email) { return s.RequireAccount(db, email); };
    db.Run("INSERT INTO groups(name, owner) VALUES ('Lunch walkers', ?)", {owner("ann@r3lo.example")});
    const std::int64_t lunch = db.LastInsertId();
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'member'), (?, ?, 'member'), (?, ?, 'invited')",
           {lunch, std::string("bob@r3lo.example"), lunch, std::string("cy@r3lo.example"), lunch,
            std::string(kDemoEmail)});
    db.Run("INSERT INTO groups(name, owner) VALUES ('Morning runners', ?)", {owner("bob@r3lo.example")});
    const std::int64_t runners = db.LastInsertId();
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'member'), (?, ?, 'member')",
           {runners, std::string(kDemoEmail), runners, std::string("cy@r3lo.example")});
    const std::string day = DateText(today);
    db.Run("INSERT INTO activities(owner, title, start, end, type, alert, member, local, note) VALUES "
           "(?, 'walking', ?, ?, 0, 1, ?, 'Riverside park', 'Meet at the north gate'), "
           "(?, 'running', ?, ?, 15, 0, ?, 'Track', '5 km easy')",
           {owner("ann@r3lo.example"), day + " 12:15:00", day + " 12:45:00",
            std::string("bob@r3lo.example,demo@r3lo.example"), owner("bob@r3lo.example"), day + " 18:30:00",
            day + " 19:15:00", std::string("demo@r3lo.example,cy@r3lo.example")});
    t.Commit();
}
