#pragma once

// The inner parts of r3lo-service, shared by the files of its routes: the
// refusal codes, the checks of request values, and the service object.
#include "platform/Clock.h"
#include "server/DayFigures.h"
#include "server/FormDecoding.h"
#include "server/ReferenceService.h"
#include "server/Sql.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace svc {

// Refusal codes ("returnCode"); 0 is success.
inline constexpr int kUnknownAccount = 1;
inline constexpr int kWrongPassword = 2;
inline constexpr int kAccountExists = 3;
inline constexpr int kBadInput = 4;
inline constexpr int kNotFound = 5;
inline constexpr int kNotAllowed = 6;
inline constexpr int kDeviceElsewhere = 7;
inline constexpr int kTooManyTries = 8;
inline constexpr int kServiceFault = 9;

inline constexpr std::size_t kMaxFormBody = 64 * 1024;
inline constexpr std::size_t kMaxPicture = 512 * 1024;
inline constexpr std::size_t kMaxText = 127;
inline constexpr int kFlagDays = 64;
inline constexpr int kSchemaVersion = 3;

// The JSON content type with a charset: cpp-httplib compresses exactly
// "application/json" when a request allows gzip, and answers here are never
// compressed.
inline constexpr char kJson[] = "application/json; charset=utf-8";

struct Refusal {
    int code;
    std::string message;
};

inline Json::Value Ok() {
    Json::Value v(Json::objectValue);
    v["returnCode"] = 0;
    return v;
}

inline std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["precision"] = 10;
    return Json::writeString(builder, value);
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline std::string Trim(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

inline bool IsEmail(const std::string& email) {
    if (email.empty() || email.size() > kMaxText) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size()) return false;
    return std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= 0x20 || c == ',' || c == 0x7F; });
}

// The e-mail a request names as its caller, in the form accounts are kept.
inline std::string CallerEmail(const FormFields& f) { return Lower(Trim(f.Get("email"))); }

inline std::string RequireEmail(const std::string& raw) {
    const std::string email = Lower(Trim(raw));
    if (!IsEmail(email)) throw Refusal{kBadInput, "\"" + raw + "\" is not an e-mail address."};
    return email;
}

inline std::string RequireText(const std::string& text, const char* what, bool mayBeEmpty = true) {
    if (text.size() > kMaxText) throw Refusal{kBadInput, std::string("The ") + what + " is too long."};
    if (!mayBeEmpty && text.empty()) throw Refusal{kBadInput, std::string("The ") + what + " is missing."};
    return text;
}

inline std::int64_t RequireInt(const std::string& text, const char* what, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const std::string t = Trim(text);
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || value < low || value > high)
        throw Refusal{kBadInput, std::string("The ") + what + " \"" + text + "\" is not a number from " +
                                     std::to_string(low) + " to " + std::to_string(high) + "."};
    return value;
}

inline double RequireReal(const std::string& text, const char* what, double low, double high) {
    double value = 0;
    const std::string t = Trim(text);
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || !(value >= low && value <= high))
        throw Refusal{kBadInput, std::string("The ") + what + " \"" + text + "\" is not a number from " +
                                     std::to_string(static_cast<int>(low)) + " to " +
                                     std::to_string(static_cast<int>(high)) + "."};
    return value;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int extra = 0;
        unsigned low = 0x80, high = 0xBF;  // the range of the second byte
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= extra; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += extra + 1;
    }
    return true;
}

// How long the body of a request may take to arrive, and how long a client
// may stay silent.
inline constexpr std::chrono::seconds kRequestDeadline{5};
// Threads serving requests.
inline constexpr std::size_t kWorkers = 64;
// Connections one service process keeps to a PostgreSQL server.
inline constexpr int kPostgresConnections = 16;

// Started when the body begins to be read (the headers have had their own
// time-out); Passed() once the request has taken too long.
class RequestDeadline {
public:
    bool Passed() const { return std::chrono::steady_clock::now() > end_; }

private:
    std::chrono::steady_clock::time_point end_ = std::chrono::steady_clock::now() + kRequestDeadline;
};

using Date = std::chrono::year_month_day;

// Exactly "YYYY-MM-DD", and a real day.
inline std::optional<Date> ParseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (std::from_chars(text.data(), text.data() + 4, y).ptr != text.data() + 4 ||
        std::from_chars(text.data() + 5, text.data() + 7, m).ptr != text.data() + 7 ||
        std::from_chars(text.data() + 8, text.data() + 10, d).ptr != text.data() + 10)
        return std::nullopt;
    const Date date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!date.ok()) return std::nullopt;
    return date;
}

inline Date RequireDate(const std::string& text) {
    const auto date = ParseDate(text);
    if (!date) throw Refusal{kBadInput, "\"" + text + "\" is not a date (YYYY-MM-DD)."};
    return *date;
}

// Exactly "YYYY-MM-DD HH:MM:SS", a real day and time.
inline std::string RequireDateTime(const std::string& text) {
    auto two = [&](std::size_t at, unsigned high) {
        return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9' &&
               static_cast<unsigned>((text[at] - '0') * 10 + (text[at + 1] - '0')) <= high;
    };
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' || !ParseDate(text.substr(0, 10)) ||
        !two(11, 23) || !two(14, 59) || !two(17, 59))
        throw Refusal{kBadInput, "\"" + text + "\" is not a time (YYYY-MM-DD HH:MM:SS)."};
    return text;
}

// At most `bytes` bytes of UTF-8 text, never ending inside a character.
inline std::string Utf8Prefix(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

inline std::string DateText(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

inline Date AddDays(const Date& date, int days) { return Date(std::chrono::sys_days(date) + std::chrono::days(days)); }

// "a, b,,C" -> "a,b,c": trimmed, lower case, no empty or repeated entries.
inline std::string MemberList(const std::string& text) {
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

inline bool LooksLikePicture(const std::string& bytes) {
    static const std::string kJpeg("\xFF\xD8\xFF", 3), kPng("\x89PNG", 4), kGif("GIF8", 4), kBmp("BM", 2);
    return bytes.rfind(kJpeg, 0) == 0 || bytes.rfind(kPng, 0) == 0 || bytes.rfind(kGif, 0) == 0 ||
           bytes.rfind(kBmp, 0) == 0;
}

inline std::optional<std::vector<std::uint8_t>> FromHex(const std::string& hex) {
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

inline Json::Value DoubleArray(const double* values, std::size_t n) {
    Json::Value a(Json::arrayValue);
    for (std::size_t i = 0; i < n; ++i) a.append(std::round(values[i] * 10) / 10);
    return a;
}

inline int Whole(double value) { return static_cast<int>(std::lround(value)); }

// The ten intensity members of a day ("idle" ... "vpacal").
inline void PutLevels(Json::Value& v, const DayFigures& f) {
    static const char* const kMinutes[5] = {"idle", "lpa", "gpa", "mpa", "vpa"};
    static const char* const kCalories[5] = {"idlecal", "lpacal", "gpacal", "mpacal", "vpacal"};
    for (int l = 0; l < 5; ++l) {
        v[kMinutes[l]] = f.minutesPerLevel[static_cast<std::size_t>(l)];
        v[kCalories[l]] = Whole(f.caloriePerLevel[static_cast<std::size_t>(l)]);
    }
}

// Writes one mail message into `folder` (made when missing) under a new
// name, whole or not at all; false when it could not be written.
bool WriteOutboxMessage(const std::string& folder, const std::string& message);

}  // namespace svc

struct ReferenceService::Impl {
    explicit Impl(ServiceOptions o) : options(std::move(o)) {
        if (!options.clock) options.clock = &systemClock;
        if (!options.log) options.log = stderr;
    }

    ServiceOptions options;
    SystemClock systemClock;
    httplib::Server server;
    std::thread thread;
    std::string host;  // as bound
    int port = -1;
    // Checked against when an e-mail has no account, so that an unknown
    // e-mail costs a log-in the same time as a known one.
    std::string dummyHash;

    void Log(const std::string& line) {
        std::fprintf(options.log, "r3lo-service: %s\n", line.c_str());
        std::fflush(options.log);
    }

    // A connection of the pool, for one request: connections are kept open,
    // with their statements prepared once (and SQLite's write-ahead log is
    // not made anew at every request). On PostgreSQL a process keeps at most
    // kPostgresConnections, so several processes fit the server's limit.
    class Lease {
    public:
        Lease(Impl& owner, std::unique_ptr<SqlConnection> connection)
            : owner_(owner), connection_(std::move(connection)) {}
        ~Lease() { owner_.Return(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        operator SqlConnection&() { return *connection_; }
        void Run(const std::string& sql, const std::vector<SqlValue>& values = {}) { connection_->Run(sql, values); }
        SqlStatement Query(const std::string& sql, const std::vector<SqlValue>& values = {}) {
            return connection_->Query(sql, values);
        }
        std::optional<std::string> One(const std::string& sql, const std::vector<SqlValue>& values = {}) {
            return connection_->One(sql, values);
        }
        int Changes() const { return connection_->Changes(); }
        std::string InsertionOrder() const { return connection_->InsertionOrder(); }
        bool IsPostgres() const { return connection_->IsPostgres(); }

    private:
        Impl& owner_;
        std::unique_ptr<SqlConnection> connection_;
    };
    Lease Open();
    void Return(std::unique_ptr<SqlConnection> connection);
    std::mutex poolMutex;
    std::condition_variable poolReturned;
    std::vector<std::unique_ptr<SqlConnection>> idle;
    int opened = 0;
    void MigratePostgres(SqlConnection& db);
    // Writers take turns here instead of sleeping in SQLite's busy handler.
    std::mutex writeMutex;

    void Migrate();
    void Routes();
    void AccountRoutes();  // accounts, pictures, the device
    void FigureRoutes();   // day records and the figures made of them
    void SocialRoutes();   // activities and groups
    // The endpoints, one function each (AccountRoutes.cpp, FigureRoutes.cpp,
    // SocialRoutes.cpp).
    Json::Value Login(const FormFields& f, const httplib::Match&);
    Json::Value Create(const FormFields& f, const httplib::Match&);
    Json::Value GetProfile(const FormFields& f, const httplib::Match&);
    Json::Value GetNames(const FormFields&, const httplib::Match& m);
    Json::Value PostProfile(const FormFields& f, const httplib::Match&);
    Json::Value PostUserImage(const FormFields& f, const std::string& picture);
    std::optional<std::string> UserImage(const std::string& email);
    Json::Value ChangePassword(const FormFields& f, const httplib::Match&);
    Json::Value ForgetPassword(const FormFields& f, const httplib::Match&);
    // The page a reset message links to, and the new password it sends.
    void ResetPage(const httplib::Request& req, httplib::Response& res);
    void ResetPassword(const httplib::Request& req, httplib::Response& res);
    // Log-in throttling: when the account or the address may try again
    // (nothing: now), and the record of a failure.
    std::optional<std::time_t> LockedUntil(SqlConnection& db, const std::string& email, const std::string& address);
    void NoteFailure(SqlConnection& db, const std::string& email, const std::string& address);
    std::string OutboxFolder() const;
    Json::Value RegisterDevice(const FormFields& f, const httplib::Match&);
    Json::Value Unpair(const FormFields& f, const httplib::Match&);
    Json::Value DataFlag(const FormFields& f, const httplib::Match&);
    Json::Value Import3(const FormFields& f, const httplib::Match&);
    Json::Value Daily4(const FormFields& f, const httplib::Match&);
    Json::Value Weekly3(const FormFields& f, const httplib::Match&);
    Json::Value Monthly3(const FormFields& f, const httplib::Match&);
    Json::Value Period(const FormFields& f, int days, bool month);
    Json::Value Daily3(const FormFields& f, const httplib::Match&);
    Json::Value Comparison(const FormFields&, const httplib::Match& m);
    Json::Value Record(const FormFields&, const httplib::Match& m);
    Json::Value PostActivity(const FormFields& f, const httplib::Match&);
    Json::Value GetActivities(const FormFields& f, const httplib::Match&);
    Json::Value ActivityDelete(const FormFields& f, const httplib::Match&);
    Json::Value ActivityUpdate(const FormFields& f, const httplib::Match&);
    Json::Value PostGroup(const FormFields& f, const std::string& picture);
    Json::Value GetGroups(const FormFields& f, const httplib::Match&);
    std::optional<std::string> GroupPicture(const std::string& icon);
    Json::Value GroupDelete(const FormFields& f, const httplib::Match&);
    Json::Value GroupRemoveUser(const FormFields& f, const httplib::Match&);
    Json::Value GroupJoin(const FormFields& f, const httplib::Match&);
    Json::Value GroupInvite(const FormFields& f, const httplib::Match&);

    // The group and the person a group request names, checked.
    struct GroupTarget {
        std::int64_t sn;
        std::string email;
        std::string owner;
    };
    GroupTarget Target(SqlConnection& db, const FormFields& f);

    std::string HashPassword(const std::string& password);
    bool CheckPassword(const std::string& hash, const std::string& password);
    // The stored form of a new password, checked; computed outside any
    // transaction (it takes a while on purpose).
    std::string NewPasswordHash(const std::string& password);
    std::string CreateAccount(SqlConnection& db, const FormFields& f, const std::string& pwhash);
    // The stored figures of a day (nothing when no record of it came).
    std::optional<DayFigures> Figures(SqlConnection& db, std::int64_t user, const svc::Date& date);
    static std::optional<DayFigures> FiguresFromBytes(const std::string& bytes);
    // Computes and stores the figures of one day record, or of all of a
    // user's days.
    void StoreFigures(SqlConnection& db, std::int64_t user, const std::string& date, const std::string& record,
                      const Body& body);
    void RestoreFigures(SqlConnection& db, std::int64_t user);
    // The wearer's height and weight (the defaults for an unknown user).
    Body BodyOf(SqlConnection& db, std::int64_t user);
    Json::Value Profile(SqlConnection& db, const std::string& email);
    std::int64_t RequireAccount(SqlConnection& db, const std::string& email);
    Json::Value GroupJson(SqlConnection& db, std::int64_t sn);
    svc::Date Today() const {
        const std::tm t = Clock::ToLocal(options.clock->Now());
        return svc::Date{std::chrono::year(t.tm_year + 1900), std::chrono::month(static_cast<unsigned>(t.tm_mon + 1)),
                         std::chrono::day(static_cast<unsigned>(t.tm_mday))};
    }

    // A request handler: gets the decoded form (query or body) and the path
    // captures, answers JSON. Refusals and failures become "returnCode".
    using JsonHandler = std::function<Json::Value(const FormFields&, const httplib::Match&)>;
    void Answer(httplib::Response& res, const JsonHandler& handler, const FormFields& form, const httplib::Match& m);
    // The address of the client whose request this thread serves.
    static thread_local std::string clientAddress;
    // An HTTP-level refusal (a body that did not arrive whole, too large, or
    // of the wrong kind), answered before anything is stored.
    static void Refuse(httplib::Response& res, int status, const std::string& message);
    // A body of the wrong kind (a form where a picture belongs, or the other
    // way round): refused as an answer the program reads.
    void RefuseKind(httplib::Response& res, const httplib::Request& req, const std::string& message);
    void GetJson(const char* pattern, JsonHandler handler);
    void PostForm(const char* pattern, JsonHandler handler);
    void PostPicture(const char* pattern,
                     std::function<Json::Value(const FormFields&, const std::string& picture)> handler);
    void GetPicture(const char* pattern, std::function<std::optional<std::string>(const std::string&)> lookup);
    // A named endpoint of this object as a handler.
    template <typename R, typename... A>
    std::function<R(A...)> Endpoint(R (Impl::*endpoint)(A...)) {
        return [this, endpoint](A... a) { return (this->*endpoint)(a...); };
    }
};
