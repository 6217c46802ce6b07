#pragma once

#include "platform/Clock.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "support/LocalTime.h"
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

// The reference service on a loopback port with a fresh database, on
// Wednesday 2015-07-08 14:37 local time, and the program's transport to it.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::tmpfile();
        // The service's database: a file here, or a new database in the
        // throwaway PostgreSQL cluster when the tests run on PostgreSQL.
        const std::string database = TestsOnPostgres() ? PostgresCluster::Shared().NewDatabase()
                                                       : dir_.filePath(QStringLiteral("service.db")).toStdString();
        service_ = std::make_unique<ReferenceService>(
            ServiceOptions{.databasePath = database,
                           .clock = &clock_,
                           .fastHashing = true,
                           .log = log_,
                           .outbox = dir_.filePath(QStringLiteral("outbox")).toStdString()});
        ASSERT_GT(service_->Bind("127.0.0.1", 0), 0);
        service_->Start();
        transport_ = std::make_unique<HttpTransport>(QStringLiteral("127.0.0.1:%1").arg(service_->Port()));
    }
    void TearDown() override {
        service_->Stop();
        std::fclose(log_);
    }

    std::optional<Json::Value> Get(const QString& path) { return Ask(*transport_, ServiceRequest::Get(path)); }
    std::optional<Json::Value> Post(const QString& path, const QString& body) {
        return Ask(*transport_, ServiceRequest::PostForm(path, body));
    }
    // "returnCode" of a POST, or -1 without an answer.
    int PostCode(const QString& path, const QString& body) {
        const auto answer = Post(path, body);
        return answer ? ReturnCode(*answer) : -1;
    }
    // The "returnCode" of a log-in.
    int LogInCode(const QString& email, const QString& password = QStringLiteral("secret1")) {
        return PostCode(ServiceApi::LoginPath(), ServiceApi::LoginBody(email, password));
    }
    std::string Log() {
        std::fflush(log_);
        std::rewind(log_);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, log_)) text += buffer;
        return text;
    }

    QTemporaryDir dir_;
    FixedClock clock_{LocalTime(2015, 7, 8, 14, 37)};
    std::FILE* log_ = nullptr;
    std::unique_ptr<ReferenceService> service_;
    std::unique_ptr<HttpTransport> transport_;
};
