#pragma once

#include <string>

// A throwaway PostgreSQL cluster for the tests: made with initdb in a
// temporary folder, started with pg_ctl on a free loopback port the first
// time it is asked for, stopped and removed when the test program ends.
// Under root the server runs as the "postgres" user, as PostgreSQL insists.
class PostgresCluster {
public:
    // The cluster of this test program (started on first use).
    static PostgresCluster& Shared();
    // A new, empty database in it, as a "postgresql://" URL.
    std::string NewDatabase();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

private:
    PostgresCluster();
    int Run(const std::string& command) const;

    std::string bin_;     // the folder of initdb and pg_ctl
    std::string folder_;  // the cluster's data and socket folder
    std::string asUser_;  // "runuser -u postgres -- " under root
    int port_ = 0;
    int databases_ = 0;
};

// Whether the tests of the service run on PostgreSQL (R3LO_TEST_STORE=postgresql).
bool TestsOnPostgres();
