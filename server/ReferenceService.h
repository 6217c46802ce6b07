#pragma once

#include <memory>
#include <string>

class Clock;

struct ServiceOptions {
    std::string databasePath;
    // "Today" for DataFlag; nullptr: the system clock.
    const Clock* clock = nullptr;
    // libsodium's minimum hashing limits instead of the interactive ones:
    // for tests, which create many accounts.
    bool fastHashing = false;
    // Log lines (start, password reset codes, failures); nullptr: stderr.
    std::FILE* log = nullptr;
    // Every answer leaves this long after its request: a slow service, to try
    // the program against.
    int answerDelayMs = 0;
    // Where password-reset messages are written, one mail file each, for the
    // machine's mail system to send; empty: "outbox" beside the database.
    std::string outbox;
};

// r3lo-service: the web service of the R3LO companion, small and real. It
// speaks every request of the program's service catalogue over HTTP and keeps
// everything in one SQLite file. It trusts the e-mail in each request, as the
// protocol has no sign-in token: it must not be reachable from other machines.
class ReferenceService {
public:
    explicit ReferenceService(ServiceOptions options);
    ~ReferenceService();
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    // Binds HOST:PORT (port 0: any free port); the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); Start() does it on a thread of its own.
    void Run();
    void Start();
    void Stop();
    int Port() const;

    // The demo account (without a device), other users with some weeks of
    // days, two groups and some activities.
    void SeedDemo();
    static constexpr const char* kDemoEmail = "demo@r3lo.example";
    static constexpr const char* kDemoPassword = "walk2015";

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
