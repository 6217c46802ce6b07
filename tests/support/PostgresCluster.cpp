/*
 * Starts one throwaway PostgreSQL server for the whole test program and hands out fresh databases
 * in it. Shared builds the cluster on first use. The constructor finds the installed PostgreSQL,
 * picks a loopback port, makes a temporary folder, runs initdb and starts the server with pg_ctl.
 * The destructor stops the server and deletes the folder at program exit. Every step is a shell
 * command run through Run, and under root initdb and pg_ctl run as the postgres user. NewDatabase
 * creates databases named t1, t2 and onward with createdb and returns a connection URL.
 */
#include "support/PostgresCluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Binding to port 0 on loopback lets the kernel choose an unused port. getsockname reads that
// choice back, and the socket is closed before the number is returned in host byte order.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port for PostgreSQL");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string PostgresBin() {
    namespace fs = std::filesystem;
    std::string best;
    // Version folders are compared as plain strings, so the one sorting last wins; a folder
    // without bin/initdb is skipped.
    if (fs::exists("/usr/lib/postgresql"))
        for (const auto& version : fs::directory_iterator("/usr/lib/postgresql"))
            if (fs::exists(version.path() / "bin" / "initdb") && version.path().string() > best)
                best = version.path().string();
    if (best.empty()) throw std::runtime_error("PostgreSQL is not installed (scripts/setup.sh installs it)");
    return best + "/bin";
}

}  // namespace

bool TestsOnPostgres() {
    const char* store = std::getenv("R3LO_TEST_STORE");
    // Only the exact value postgresql selects PostgreSQL; an unset variable or any other value
    // leaves the tests on a database file.
    return store && std::string(store) == "postgresql";
}

PostgresCluster& PostgresCluster::Shared() {
    // A function-local static is built once, on the first call, and destroyed at program exit,
    // which is when the server gets stopped.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() : bin_(PostgresBin()), port_(FreePort()) {
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created folder's name.
    char pattern[] = "/tmp/r3lo-pg-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder for PostgreSQL");
    folder_ = pattern;
    // PostgreSQL refuses to run as root, so under root the folder is handed to the postgres user,
    // and initdb and pg_ctl run through runuser.
    if (::geteuid() == 0) {
        asUser_ = "runuser -u postgres -- ";
        if (Run("chown postgres " + folder_) != 0) throw std::runtime_error("cannot hand the folder to postgres");
    }
    const std::string data = folder_ + "/data";
    // Trust authentication for user r3lo lets the tests connect without a password, --no-sync
    // skips flushing to disk, and the output goes to initdb.log.
    if (Run(asUser_ + bin_ + "/initdb -D " + data + " -U r3lo -A trust --no-sync -E UTF8 --locale=C >" + folder_ +
            "/initdb.log 2>&1") != 0)
        throw std::runtime_error("initdb failed; see " + folder_ + "/initdb.log");
    // -w makes pg_ctl wait until the server accepts connections, so NewDatabase can follow at
    // once; -k puts the socket in the temporary folder, and fsync=off skips flushing to disk.
    if (Run(asUser_ + bin_ + "/pg_ctl -D " + data + " -l " + folder_ + "/server.log -w -o \"-p " +
            std::to_string(port_) + " -k " + folder_ +
            " -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null") != 0)
        throw std::runtime_error("PostgreSQL did not start; see " + folder_ + "/server.log");
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode stops without waiting for clients; the result is not checked and remove_all
    // takes an error_code, so teardown never throws.
    Run(asUser_ + bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate stop >/dev/null 2>&1");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

int PostgresCluster::Run(const std::string& command) const { return std::system(command.c_str()); }

std::string PostgresCluster::NewDatabase() {
    // The counter is incremented before use, so names start at t1 and never repeat within one run.
    const std::string name = "t" + std::to_string(++databases_);
    // createdb connects over TCP as r3lo, which the trust authentication set up by initdb admits.
    if (Run(bin_ + "/createdb -h 127.0.0.1 -p " + std::to_string(port_) + " -U r3lo " + name) != 0)
        throw std::runtime_error("createdb failed");
    return "postgresql://r3lo@127.0.0.1:" + std::to_string(port_) + "/" + name;
}
