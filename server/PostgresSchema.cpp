/*
 * Creates the PostgreSQL schema at the current version in one transaction, under an advisory lock,
 * so that processes starting together build it only once. A database already stamped with a
 * version up to the current one is left as it is. One stamped with a higher version stops startup
 * with an error.
 */
#include "server/ServiceImpl.h"

using namespace svc;

// The same tables as the SQLite file at its latest version, in PostgreSQL's
// types, made in one transaction. Several service processes may start at
// once: the first one makes the tables, the others wait for it.
void ReferenceService::Impl::MigratePostgres(SqlConnection& db) {
    SqlTransaction t(db, true);
    // The lock is transaction-level and every process takes the same fixed key, so the others
    // block until this transaction commits or rolls back. Only one process therefore sees version
    // 0 and creates the tables.
    db.Run("SELECT pg_advisory_xact_lock(4242)");
    db.Run("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // A missing meta row reads as version 0, meaning an empty database.
    const int version = std::stoi(db.One("SELECT value FROM meta WHERE key = 'schema'").value_or("0"));
    if (version > kSchemaVersion) throw std::runtime_error("the database was made by a newer r3lo-service");
    if (version == 0) {
        // The defaults let a new account row be inserted with only email and pwhash.
        db.Run(R"(CREATE TABLE users(
            sn BIGSERIAL PRIMARY KEY, email TEXT NOT NULL UNIQUE, pwhash TEXT NOT NULL,
            mobile TEXT NOT NULL DEFAULT '', firstname TEXT NOT NULL DEFAULT '', lastname TEXT NOT NULL DEFAULT '',
            country TEXT NOT NULL DEFAULT '', sex BIGINT NOT NULL DEFAULT 0, state TEXT NOT NULL DEFAULT '',
            birthday TEXT NOT NULL DEFAULT '', weight DOUBLE PRECISION NOT NULL DEFAULT 70,
            height DOUBLE PRECISION NOT NULL DEFAULT 170, length DOUBLE PRECISION NOT NULL DEFAULT 80,
            mac TEXT NOT NULL DEFAULT '', goal_step BIGINT NOT NULL DEFAULT 10000,
            goal_distance BIGINT NOT NULL DEFAULT 7500, nickname TEXT NOT NULL DEFAULT '',
            startTime TEXT NOT NULL DEFAULT '', endTime TEXT NOT NULL DEFAULT '', activateType TEXT NOT NULL DEFAULT '',
            activityArrayData TEXT NOT NULL DEFAULT '1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0',
            picture BYTEA))");
        // "user" is quoted throughout because it is a reserved word in PostgreSQL. Deleting a user
        // cascades to its devices, days, activities, groups, resets and figures.
        db.Run(R"(CREATE TABLE devices(mac TEXT PRIMARY KEY,
            "user" BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE, rawdata TEXT NOT NULL))");
        db.Run(R"(CREATE TABLE days("user" BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE,
            date TEXT NOT NULL, record BYTEA NOT NULL, goal_step BIGINT NOT NULL, goal_distance BIGINT NOT NULL,
            PRIMARY KEY("user", date)))");
        db.Run("CREATE INDEX days_by_date ON days(date)");
        db.Run(R"(CREATE TABLE activities(sn BIGSERIAL PRIMARY KEY,
            owner BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE, title TEXT NOT NULL,
            start TEXT NOT NULL, "end" TEXT NOT NULL, type BIGINT NOT NULL, alert BIGINT NOT NULL,
            member TEXT NOT NULL, local TEXT NOT NULL, note TEXT NOT NULL))");
        db.Run(R"(CREATE TABLE groups(sn BIGSERIAL PRIMARY KEY, name TEXT NOT NULL,
            owner BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE, picture BYTEA))");
        // pos numbers the rows in insertion order, and the connection's InsertionOrder names this
        // column; the key allows each email at most once per group.
        db.Run(R"(CREATE TABLE group_people(pos BIGSERIAL,
            grp BIGINT NOT NULL REFERENCES groups(sn) ON DELETE CASCADE,
            email TEXT NOT NULL, state TEXT NOT NULL CHECK(state IN ('member', 'invited')),
            PRIMARY KEY(grp, email)))");
        db.Run(R"(CREATE TABLE password_resets(code_hash TEXT PRIMARY KEY,
            "user" BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE, expires BIGINT NOT NULL,
            used BIGINT NOT NULL DEFAULT 0))");
        // The table has no key, so each failed login is a row of its own; the index orders rows by
        // key and time.
        db.Run("CREATE TABLE login_failures(key TEXT NOT NULL, at BIGINT NOT NULL)");
        db.Run("CREATE INDEX login_failures_by_key ON login_failures(key, at)");
        db.Run(R"(CREATE TABLE day_figures("user" BIGINT NOT NULL REFERENCES users(sn) ON DELETE CASCADE,
            date TEXT NOT NULL, steps BIGINT NOT NULL, distance DOUBLE PRECISION NOT NULL,
            calorie DOUBLE PRECISION NOT NULL, figures BYTEA NOT NULL, PRIMARY KEY("user", date)))");
        // These indexes also carry steps, distance and calorie, so the per-date and per-user
        // aggregates can be read from the index alone.
        db.Run("CREATE INDEX day_figures_by_date ON day_figures(date, steps, distance, calorie)");
        db.Run(R"(CREATE INDEX day_figures_by_user ON day_figures("user", steps, distance, calorie))");
        // SQLite's instr(), which the activity query uses.
        db.Run(R"(CREATE OR REPLACE FUNCTION instr(haystack TEXT, needle TEXT) RETURNS INTEGER
            AS 'SELECT strpos(haystack, needle)' LANGUAGE sql IMMUTABLE)");
        // The version is stamped last, inside the same transaction, so a failed creation leaves no
        // version row behind.
        db.Run("INSERT INTO meta(key, value) VALUES ('schema', ?)", {std::to_string(kSchemaVersion)});
    }
    t.Commit();
}
