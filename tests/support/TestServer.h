#pragma once

#include <httplib.h>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A real HTTP server on 127.0.0.1 with an ephemeral port. It records every
// request and answers with scripted replies, in order; when the script runs
// out it answers with the default reply.
// Decodes an application/x-www-form-urlencoded body as a service would:
// fields in order, "+" as a space, percent escapes as UTF-8.
std::vector<std::pair<QString, QString>> DecodeForm(const std::string& body);

class TestServer {
public:
    struct Reply {
        enum class Kind {
            Whole,    // with Content-Length
            Chunked,  // no Content-Length
            Hang,     // accepts and never answers (until the server stops)
            Broken,   // declares more bytes than it sends, then closes
        };
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        Kind kind = Kind::Whole;
        int delayMs = 0;  // the answer leaves this long after the request came
    };

    struct Part {
        std::string name, filename, contentType, content;
    };

    struct Recorded {
        std::string method;
        std::string target;  // path and query exactly as sent
        httplib::Headers headers;
        std::string body;         // empty for multipart bodies, which arrive as parts
        std::vector<Part> parts;  // multipart bodies as the server parsed them
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
    };

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:<port>", the form the program's service host takes.
    QString Host() const;

    void Enqueue(Reply reply);
    void EnqueueJson(std::string body) { Enqueue(Reply{.body = std::move(body)}); }
    void SetDefault(Reply reply);

    std::vector<Recorded> Requests() const;
    Recorded LastRequest() const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response, std::string body,
                std::vector<Part> parts);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::deque<Reply> script_;
    Reply default_;
    std::vector<Recorded> requests_;
};
