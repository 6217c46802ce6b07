/*
 * Runs the reference HTTP service: construction sets up libsodium, brings the database schema up
 * to date, registers every route and installs a size check that runs before routing. A caller then
 * binds with Bind and serves with Run (blocking) or Start (own thread), and ends with Stop. Each
 * request passes through the GetJson, PostForm, PostPicture or GetPicture wrapper, which gathers
 * its input and hands it to Answer, where refusals and database failures become a "returnCode"
 * answer. Database work leases connections from a pool guarded by poolMutex, and each day record
 * is kept beside a precomputed row of figures in day_figures.
 */
#include "server/ReferenceService.h"

#include "dayrecord/DayRecordFormat.h"
#include "server/ServiceImpl.h"

#include <sodium.h>

using namespace svc;

ReferenceService::ReferenceService(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    // libsodium must be ready before HashPassword runs on the next line, and any failure aborts
    // construction before a socket exists.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    // Hashed once here so a log-in for an e-mail with no account can still run a full password
    // check of the same cost.
    impl_->dummyHash = impl_->HashPassword("no account has this password");
    // The schema is brought up to date before any route can be reached, since handlers assume the
    // current tables exist.
    impl_->Migrate();
    impl_->Routes();
    impl_->server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // A body declared larger than any request may be is refused before
        // a byte of it is read.
        const bool picture = req.path == "/api/UserImage/" || req.path == "/api/Group/";
        // A missing header passes this check; from_chars failure or a value over the limit both
        // answer 413. For the two picture paths the limit is kMaxPicture + kMaxFormBody = 524288 +
        // 65536 = 589824 bytes, and elsewhere it is 65536.
        const std::string declared = req.get_header_value("Content-Length");
        std::uint64_t length = 0;
        if (!declared.empty() &&
            (std::from_chars(declared.data(), declared.data() + declared.size(), length).ec != std::errc() ||
             length > (picture ? kMaxPicture + kMaxFormBody : kMaxFormBody))) {
            Impl::Refuse(res, 413, "The request is too large.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The delay is applied only to requests that passed the size check, and before any handler
        // runs.
        if (impl_->options.answerDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(impl_->options.answerDelayMs));
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

ReferenceService::~ReferenceService() { Stop(); }

int ReferenceService::Bind(const std::string& host, int port) {
    // Kept only for reference; the socket is bound below.
    impl_->host = host;
    // Enough workers that a handful of slow clients cannot hold up the rest;
    // a client silent for the read time-out, or whose body takes longer than
    // the request deadline, is cut off.
    impl_->server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // kRequestDeadline is 5 seconds, so a silent client is cut off after 5 s of reading.
    impl_->server.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kRequestDeadline).count(), 0);
    impl_->server.set_write_timeout(5, 0);
    impl_->server.set_tcp_nodelay(true);
    // A ceiling of 1 MiB, above the 589824 bytes the pre-routing check already allows, so the
    // pre-routing check is the limit that normally refuses.
    impl_->server.set_payload_max_length(2 * kMaxPicture);
    // Port 0 lets httplib choose the port, and Port() then reports the one chosen.
    if (port == 0) {
        impl_->port = impl_->server.bind_to_any_port(host);
    } else {
        // -1 tells the caller the bind failed, matching the header's "the port, or -1".
        impl_->port = impl_->server.bind_to_port(host, port) ? port : -1;
    }
    return impl_->port;
}

// Blocks the calling thread until Stop is called from another thread.
void ReferenceService::Run() {
    impl_->Log("listening on port " + std::to_string(impl_->port));
    impl_->server.listen_after_bind();
}

void ReferenceService::Start() {
    // Bind must have succeeded first, because this only listens on the socket already bound.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs: wait for it (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl_->server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

// Safe to reach from the destructor after Run as well, because the join happens only when Start
// created a thread.
void ReferenceService::Stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int ReferenceService::Port() const { return impl_->port; }

// Hands out an idle connection if there is one, otherwise opens a new one. On PostgreSQL at most
// kPostgresConnections (16) are opened: with 16 out and none idle, the caller waits here until
// Return or a failed open signals poolReturned. SQLite connections are never bounded.
ReferenceService::Impl::Lease ReferenceService::Impl::Open() {
    std::unique_lock lock(poolMutex);
    const bool bounded = IsPostgresUrl(options.databasePath);
    poolReturned.wait(lock, [&] { return !idle.empty() || !bounded || opened < kPostgresConnections; });
    if (!idle.empty()) {
        auto connection = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is counted before the lock is dropped, so concurrent callers see it as taken while
    // the slow open runs without the lock.
    ++opened;
    lock.unlock();
    try {
        auto connection = OpenSql(options.databasePath);
        connection->SetWriteLock(&writeMutex);
        return Lease(*this, std::move(connection));
    } catch (...) {
        const std::lock_guard again(poolMutex);
        --opened;
        poolReturned.notify_one();
        throw;
    }
}

// Called by Lease's destructor; a null pointer is ignored so a lease without a connection returns
// nothing. Connections are reused in last-returned-first-out order.
void ReferenceService::Impl::Return(std::unique_ptr<SqlConnection> connection) {
    if (!connection) return;
    const std::lock_guard lock(poolMutex);
    idle.push_back(std::move(connection));
    poolReturned.notify_one();
}

namespace {

// Upserts the version row so the same call works whether or not 'schema' was recorded before.
void SetSchema(SqlConnection& db, int version) {
    db.Run("INSERT INTO meta(key, value) VALUES ('schema', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
           {std::to_string(version)});
}

}  // namespace

// Upgrades SQLite step by step: a database at version 1 runs only the blocks for 2 and 3, and a
// new one (no 'schema' row, read as 0) runs all three. Every step shares one transaction committed
// only at the end, and a version above kSchemaVersion stops the service.
void ReferenceService::Impl::Migrate() {
    auto db = Open();
    if (db.IsPostgres()) {
        MigratePostgres(db);
        return;
    }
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
        SetSchema(db, 1);
    }
    // The old password_resets table is dropped, not converted, so pending resets from version 1
    // are lost.
    if (version < 2) {
        // Password resets by one-time code (kept hashed) and failed log-ins,
        // in the database so that every process of the service sees them.
        db.Run("DROP TABLE password_resets");
        db.Run(R"(CREATE TABLE password_resets(code_hash TEXT PRIMARY KEY,
            user INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE, expires INTEGER NOT NULL,
            used INTEGER NOT NULL DEFAULT 0))");
        db.Run("CREATE TABLE login_failures(key TEXT NOT NULL, at INTEGER NOT NULL)");
        db.Run("CREATE INDEX login_failures_by_key ON login_failures(key, at)");
        SetSchema(db, 2);
    }
    if (version < 3) {
        // The figures of each day, computed once when it is imported (and
        // again when the wearer's height or weight changes).
        db.Run(R"(CREATE TABLE day_figures(user INTEGER NOT NULL REFERENCES users(sn) ON DELETE CASCADE,
            date TEXT NOT NULL, steps INTEGER NOT NULL, distance REAL NOT NULL, calorie REAL NOT NULL,
            figures BLOB NOT NULL, PRIMARY KEY(user, date)))");
        // Covering indexes: the comparison of a day and a person's record
        // are read from these alone, never from the rows with their blobs.
        db.Run("CREATE INDEX day_figures_by_date ON day_figures(date, steps, distance, calorie)");
        db.Run("CREATE INDEX day_figures_by_user ON day_figures(user, steps, distance, calorie)");
        std::vector<std::int64_t> users;
        // All user numbers are read before any figures are computed, so the SELECT is finished
        // before RestoreFigures runs its own statements on the same connection.
        for (auto q = db.Query("SELECT sn FROM users"); q.Next();) users.push_back(q.Row().Int(0));
        for (std::int64_t user : users) RestoreFigures(db, user);
        SetSchema(db, 3);
    }
    t.Commit();
}

// fastHashing swaps in libsodium's minimum limits; the resulting string embeds its own parameters,
// so CheckPassword verifies hashes made with either setting.
std::string ReferenceService::Impl::HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    const auto ops = options.fastHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = options.fastHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0)
        throw Refusal{kServiceFault, "The password could not be stored."};
    return hash;
}

// True only when libsodium reports a match; a malformed stored hash gives false rather than an
// exception.
bool ReferenceService::Impl::CheckPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Refuses with kUnknownAccount when no row matches; the e-mail is compared as given, so callers
// pass it already lower-cased and trimmed.
std::int64_t ReferenceService::Impl::RequireAccount(SqlConnection& db, const std::string& email) {
    const auto sn = db.One("SELECT sn FROM users WHERE email = ?", {email});
    if (!sn) throw Refusal{kUnknownAccount, "There is no account for " + email + "."};
    return std::stoll(*sn);
}

namespace {

static_assert(std::is_trivially_copyable_v<DayFigures>);

// Stores the struct's raw bytes, which the static_assert above permits; FiguresFromBytes reads
// them back with memcpy.
std::string FiguresBytes(const DayFigures& figures) {
    return std::string(reinterpret_cast<const char*>(&figures), sizeof figures);
}

}  // namespace

// A record that does not decode deletes any figures stored for that day, so no stale row survives
// an undecodable upload. Otherwise the totals go into their own columns, which the covering
// indexes read, and the full struct goes into the blob.
void ReferenceService::Impl::StoreFigures(SqlConnection& db, std::int64_t user, const std::string& date,
                                          const std::string& record, const Body& body) {
    const auto day = DecodeDayRecord(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    if (!day) {
        db.Run("DELETE FROM day_figures WHERE \"user\" = ? AND date = ?", {user, date});
        return;
    }
    const DayFigures f = FiguresOfDay(*day, body);
    db.Run(
        "INSERT INTO day_figures(\"user\", date, steps, distance, calorie, figures) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(\"user\", date) DO UPDATE SET steps = excluded.steps, distance = excluded.distance, "
        "calorie = excluded.calorie, figures = excluded.figures",
        {user, date, static_cast<std::int64_t>(f.steps), f.distance, f.calorie, SqlBlob{FiguresBytes(f)}});
}

// A user with no row gets a default-constructed Body instead of a refusal.
Body ReferenceService::Impl::BodyOf(SqlConnection& db, std::int64_t user) {
    auto q = db.Query("SELECT height, weight FROM users WHERE sn = ?", {user});
    if (!q.Next()) return Body{};
    return Body{q.Row().Real(0), q.Row().Real(1)};
}

// One Body is read once and used for every day, so all of a user's figures are recomputed with the
// same height and weight.
void ReferenceService::Impl::RestoreFigures(SqlConnection& db, std::int64_t user) {
    const Body b = BodyOf(db, user);
    auto q = db.Query("SELECT date, record FROM days WHERE \"user\" = ?", {user});
    while (q.Next()) StoreFigures(db, user, q.Row().Text(0), q.Row().Blob(1), b);
}

std::optional<DayFigures> ReferenceService::Impl::Figures(SqlConnection& db, std::int64_t user, const Date& date) {
    auto q = db.Query("SELECT figures FROM day_figures WHERE \"user\" = ? AND date = ?", {user, DateText(date)});
    if (!q.Next()) return std::nullopt;
    return FiguresFromBytes(q.Row().Blob(0));
}

// Any blob whose length differs from sizeof(DayFigures) yields nothing, so a row written with
// another layout of the struct is treated as missing.
std::optional<DayFigures> ReferenceService::Impl::FiguresFromBytes(const std::string& bytes) {
    if (bytes.size() != sizeof(DayFigures)) return std::nullopt;
    DayFigures f;
    std::memcpy(&f, bytes.data(), sizeof f);
    return f;
}

// Builds the profile answer from one users row; "sn" is sent as text, while sex and the goals are
// sent as numbers.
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
    // These three keys have no column and are always sent empty.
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

// Lengths are counted in bytes: "abc12" (5) is refused, and anything over kMaxText (127) is
// refused as too long.
std::string ReferenceService::Impl::NewPasswordHash(const std::string& password) {
    if (password.size() < 6) throw Refusal{kBadInput, "The password must have at least six characters."};
    if (password.size() > kMaxText) throw Refusal{kBadInput, "The password is too long."};
    return HashPassword(password);
}

// Every field is checked while the argument list is built, before the INSERT runs, so a refused
// field stores nothing. Ranges: sex 0 to 1, weight 1 to 500, height and length 1 to 300; the
// birthday may be empty, otherwise it must be YYYY-MM-DD. Returns the normalised e-mail.
std::string ReferenceService::Impl::CreateAccount(SqlConnection& db, const FormFields& f, const std::string& pwhash) {
    const std::string email = RequireEmail(f.Get("email"));
    // Checked first so a taken e-mail gives kAccountExists rather than a constraint failure from
    // the UNIQUE column.
    if (db.One("SELECT 1 FROM users WHERE email = ?", {email}))
        throw Refusal{kAccountExists, "An account for " + email + " exists already."};
    const std::string birthday = f.Get("birthday");
    if (!birthday.empty()) RequireDate(birthday);
    db.Run(
        "INSERT INTO users(email, pwhash, nickname, firstname, lastname, mobile, country, state, sex, birthday, "
        "weight, height, length) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {email, pwhash, RequireText(f.Get("nickname"), "nickname"), RequireText(f.Get("firstname"), "first name"),
         RequireText(f.Get("lastname"), "last name"), RequireText(f.Get("mobile"), "phone number"),
         RequireText(f.Get("country"), "country"), RequireText(f.Get("state"), "state"),
         RequireInt(f.Get("sex"), "sex", 0, 1), birthday, RequireReal(f.Get("weight"), "weight", 1, 500),
         RequireReal(f.Get("height"), "height", 1, 300), RequireReal(f.Get("length"), "length", 1, 300)});
    return email;
}

// An unknown group gives an empty object. "icon" is the group number as text when a picture is
// stored, or empty when none is.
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
    // Each state becomes a comma-joined list in insertion order: two members bob and cy give
    // "bob@…,cy@…", and no invitations give "".
    for (const char* state : {"member", "invited"}) {
        std::string list;
        auto people =
            db.Query("SELECT email FROM group_people WHERE grp = ? AND state = ? ORDER BY " + db.InsertionOrder(),
                     {sn, std::string(state)});
        while (people.Next()) list += (list.empty() ? "" : ",") + people.Row().Text(0);
        v[state] = list;
    }
    return v;
}

// The form fields and path captures are checked for UTF-8 before the handler runs, so a handler
// never sees other bytes. A Refusal becomes its own code and message. An SqlError is logged and
// answered with kServiceFault and a generic message. Any other exception is left to httplib.
void ReferenceService::Impl::Answer(httplib::Response& res, const JsonHandler& handler, const FormFields& form,
                                    const httplib::Match& m) {
    Json::Value answer;
    try {
        // Nothing that is not UTF-8 is stored, so every answer is UTF-8.
        for (const auto& [key, value] : form.fields)
            if (!IsUtf8(key) || !IsUtf8(value)) throw Refusal{kBadInput, "The request is not valid UTF-8 text."};
        for (std::size_t i = 1; i < m.size(); ++i)
            if (!IsUtf8(m[i].str())) throw Refusal{kBadInput, "The request is not valid UTF-8 text."};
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
    // Refusals still answer HTTP 200, since the program reads "returnCode"; an answer that is
    // neither an object nor an array leaves the body empty.
    res.status = 200;
    if (answer.isArray() || answer.isObject()) res.set_content(Write(answer), kJson);
}

// Always kBadInput in the body, with the given HTTP status. The connection is closed because the
// rest of the body may not have been read.
void ReferenceService::Impl::Refuse(httplib::Response& res, int status, const std::string& message) {
    Json::Value v(Json::objectValue);
    v["returnCode"] = kBadInput;
    v["message"] = message;
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content(Write(v), kJson);
}

// Goes through Answer with an empty form, so the refusal arrives as a 200 answer in the shape the
// program reads, unlike Refuse.
void ReferenceService::Impl::RefuseKind(httplib::Response& res, const httplib::Request& req,
                                        const std::string& message) {
    Answer(
        res,
        [&](const FormFields&, const httplib::Match&) -> Json::Value {
            throw Refusal{kBadInput, message};
        },
        {}, req.matches);
}

// Set at the start of each request on the worker thread serving it, so code further down can read
// the caller's address without a parameter.
thread_local std::string ReferenceService::Impl::clientAddress;

void ReferenceService::Impl::GetJson(const char* pattern, JsonHandler handler) {
    server.Get(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
        clientAddress = req.remote_addr;
        FormFields form;
        // Query parameters become form fields; FormFields keeps them as a list, so the order
        // httplib gives is preserved.
        for (const auto& [key, value] : req.params) form.fields.emplace_back(key, value);
        Answer(res, handler, form, req.matches);
    });
}

void ReferenceService::Impl::PostForm(const char* pattern, JsonHandler handler) {
    server.Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
        clientAddress = req.remote_addr;
        // The multipart body is read and discarded before the refusal, leaving the connection in
        // step for its next request.
        if (req.is_multipart_form_data()) {
            reader([](const httplib::MultipartFormData&) { return true; }, [](const char*, size_t) { return true; });
            RefuseKind(res, req, "A form body was expected.");
            return;
        }
        std::string body;
        const RequestDeadline deadline;
        // A body is applied only when it arrived whole: a client that goes
        // away half-way, or keeps the request open too long, changes nothing.
        const bool whole = reader([&](const char* data, size_t length) {
            // Stops reading once the body would pass kMaxFormBody or the deadline has gone: 60 KiB
            // already held plus an 8 KiB chunk is 68 KiB > 64 KiB, so reading stops and the
            // request is refused as not whole.
            if (body.size() + length > kMaxFormBody || deadline.Passed()) return false;
            body.append(data, length);
            return true;
        });
        if (!whole) {
            Refuse(res, 400, "The request did not arrive whole.");
            return;
        }
        Answer(res, handler, DecodeFormBody(body), req.matches);
    });
}

// Multipart bodies only: the part named "fileToUpload" becomes the picture and every other part
// becomes a form field. Each part, text or picture, is capped at kMaxPicture.
void ReferenceService::Impl::PostPicture(const char* pattern,
                                         std::function<Json::Value(const FormFields&, const std::string&)> handler) {
    server.Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
        if (!req.is_multipart_form_data()) {
            // The body is drained before refusing, as in PostForm.
            reader([](const char*, size_t) { return true; });
            RefuseKind(res, req, "A picture upload was expected.");
            return;
        }
        FormFields form;
        std::string picture;
        std::string* current = nullptr;
        std::set<std::string> seen;
        bool repeated = false;
        bool tooLong = false;
        const RequestDeadline deadline;
        // The parser says whether the body ended with its closing boundary.
        const bool whole = reader(
            [&](const httplib::MultipartFormData& part) {
                // A part name seen twice stops the upload, so one field cannot silently overwrite
                // another.
                if (!seen.insert(part.name).second) {
                    repeated = true;
                    return false;
                }
                if (part.name == "fileToUpload") {
                    current = &picture;
                } else {
                    form.fields.emplace_back(part.name, std::string());
                    // Points at the entry just added; only this newest entry is written to until
                    // the next part begins.
                    current = &form.fields.back().second;
                }
                return true;
            },
            [&](const char* data, size_t length) {
                if (current->size() + length > kMaxPicture) tooLong = true;
                if (tooLong || deadline.Passed()) return false;
                current->append(data, length);
                return true;
            });
        // The checks run in this order, so an oversized part is reported as 413 even when the
        // reader also stopped early.
        if (tooLong) {
            Refuse(res, 413, "The picture is larger than 512 KB.");
        } else if (repeated) {
            Refuse(res, 400, "A part of the upload came twice.");
        } else if (!whole) {
            Refuse(res, 400, "The request did not arrive whole.");
        } else {
            // The picture travels to the handler beside the form, which goes through Answer's
            // UTF-8 check like any other form.
            Answer(
                res, [&](const FormFields& f, const httplib::Match&) { return handler(f, picture); }, form,
                req.matches);
        }
    });
}

// Serves the stored bytes for the first path capture; no match or a database failure both give a
// plain 404.
void ReferenceService::Impl::GetPicture(const char* pattern,
                                        std::function<std::optional<std::string>(const std::string&)> lookup) {
    server.Get(pattern, [this, lookup](const httplib::Request& req, httplib::Response& res) {
        try {
            if (const auto bytes = lookup(req.matches[1].str())) {
                res.status = 200;
                // Bytes starting with the PNG signature are sent as image/png, and anything else
                // is labelled image/jpeg.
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

// The three route groups are registered before the error handler, which only answers paths none of
// them matched.
void ReferenceService::Impl::Routes() {
    AccountRoutes();
    FigureRoutes();
    SocialRoutes();

    // Anything else: a clear refusal, not a bare 404 page.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // A response that already has a body, such as one from Refuse with 400 or 413, keeps it;
        // only a bare error gets the kNotFound JSON.
        if (!res.body.empty()) return;
        Json::Value v(Json::objectValue);
        v["returnCode"] = kNotFound;
        v["message"] = "Unknown request " + req.method + " " + req.path + ".";
        res.set_content(Write(v), kJson);
    });
}

// Does nothing when the demo account already exists, so calling it on every start seeds the data
// only once. Everything else is written in one transaction.
void ReferenceService::SeedDemo() {
    Impl& s = *impl_;
    auto db = s.Open();
    SqlTransaction t(db, true);
    if (db.One("SELECT 1 FROM users WHERE email = ?", {std::string(kDemoEmail)})) return;

    struct Person {
        const char* email;
        const char* first;
        const char* last;
        const char* nickname;
        int sex;
        double weight, height;
        // The seed drives GenerateDay; the demo account has 0, so it gets an account but no days.
        std::uint32_t seed;  // 0: no days
    };
    const Person people[] = {
        {kDemoEmail, "Dana", "Demo", "DANA", 1, 64, 168, 0},
        {"ann@r3lo.example", "Ann", "Lee", "ANN", 1, 58, 162, 11},
        {"bob@r3lo.example", "Bob", "Marsh", "BOB", 0, 82, 181, 12},
        {"cy@r3lo.example", "Cy", "Okafor", "CY", 0, 75, 176, 13},
    };
    const Date today = s.Today();
    const std::tm now = Clock::ToLocal(s.options.clock->Now());
    // Minutes since local midnight: at 09:30 this is 570, the length of today's generated record.
    const int minutesToday = now.tm_hour * 60 + now.tm_min;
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
        // Goes through the same checks and hashing as a real sign-up, so the seeded accounts are
        // valid by the same rules.
        const std::string email = s.CreateAccount(db, f, s.NewPasswordHash(kDemoPassword));
        if (!p.seed) continue;
        const std::int64_t sn = s.RequireAccount(db, email);
        // Six weeks up to today, today's up to this minute, so the demo
        // user's day compares with the others' days and not only its own.
        for (int k = 0; k <= 42; ++k) {
            const Date date = AddDays(today, -k);
            const auto record = EncodeDayRecord(GenerateDay(
                p.seed, static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day())), k == 0 ? minutesToday : kMinutesPerDay));
            const std::string bytes(record.begin(), record.end());
            db.Run("INSERT INTO days(\"user\", date, record, goal_step, goal_distance) VALUES (?, ?, ?, 10000, 7500)",
                   {sn, DateText(date), SqlBlob{bytes}});
            // The figures are stored beside the raw record, as an import would do, so comparisons
            // read them straight away.
            s.StoreFigures(db, sn, DateText(date), bytes, Body{p.height, p.weight});
        }
    }
    const auto owner = [&](const char* email) { return s.RequireAccount(db, email); };
    // RETURNING gives the new group number for the member rows that follow.
    const std::int64_t lunch = std::stoll(
        db.One("INSERT INTO groups(name, owner) VALUES ('Lunch walkers', ?) RETURNING sn", {owner("ann@r3lo.example")})
            .value_or("0"));
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'member'), (?, ?, 'member'), (?, ?, 'invited')",
           {lunch, std::string("bob@r3lo.example"), lunch, std::string("cy@r3lo.example"), lunch,
            std::string(kDemoEmail)});
    const std::int64_t runners =
        std::stoll(db.One("INSERT INTO groups(name, owner) VALUES ('Morning runners', ?) RETURNING sn",
                          {owner("bob@r3lo.example")})
                       .value_or("0"));
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'member'), (?, ?, 'member')",
           {runners, std::string(kDemoEmail), runners, std::string("cy@r3lo.example")});
    const std::int64_t striders = std::stoll(
        db.One("INSERT INTO groups(name, owner) VALUES ('Demo striders', ?) RETURNING sn", {owner(kDemoEmail)})
            .value_or("0"));
    db.Run("INSERT INTO group_people(grp, email, state) VALUES (?, ?, 'member'), (?, ?, 'member'), (?, ?, 'invited')",
           {striders, std::string("ann@r3lo.example"), striders, std::string("bob@r3lo.example"), striders,
            std::string("cy@r3lo.example")});
    const std::string day = DateText(today);
    // Both activities fall on today's date, so the demo account sees them on the day it is opened.
    db.Run(
        "INSERT INTO activities(owner, title, start, \"end\", type, alert, member, local, note) VALUES "
        "(?, 'walking', ?, ?, 0, 1, ?, 'Riverside park', 'Meet at the north gate'), "
        "(?, 'running', ?, ?, 15, 0, ?, 'Track', '5 km easy')",
        {owner("ann@r3lo.example"), day + " 12:15:00", day + " 12:45:00",
         std::string("bob@r3lo.example,demo@r3lo.example"), owner("bob@r3lo.example"), day + " 18:30:00",
         day + " 19:15:00", std::string("demo@r3lo.example,cy@r3lo.example")});
    t.Commit();
}
