#pragma once

#include <QString>

#include <future>
#include <string>
#include <thread>

// A one-shot HTTP server on 127.0.0.1 that keeps the first request's bytes
// exactly as they came off the socket (head and body, read up to its
// Content-Length) and answers 200 with `answer`. For checking a body byte for
// byte where a full server would parse it first.
class RawCapture {
public:
    explicit RawCapture(std::string answer = "{}");
    ~RawCapture();
    RawCapture(const RawCapture&) = delete;
    RawCapture& operator=(const RawCapture&) = delete;

    QString Host() const;
    // Waits (bounded) for the request; empty when none came.
    std::string Head();
    std::string Body();

private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    std::string answer_;
    std::promise<std::pair<std::string, std::string>> captured_;
    std::shared_future<std::pair<std::string, std::string>> result_;
    std::thread thread_;
};
