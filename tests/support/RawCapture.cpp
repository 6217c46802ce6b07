/*
 * Runs a one-shot HTTP server on a background thread that records the first request byte for byte.
 * The constructor binds a listener to a kernel-chosen loopback port and starts Serve. Serve waits
 * for one connection, reads until the head and its declared body length have arrived, replies with
 * a fixed 200 answer, and fulfils a promise with the head and the body. Head and Body read the
 * same shared future, so they can be called in any order and more than once, and each waits at
 * most ten seconds.
 */
#include "support/RawCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

// result_ is taken from the promise before the thread starts, so Head and Body can wait on it
// whatever state Serve is in.
RawCapture::RawCapture(std::string answer) : answer_(std::move(answer)), result_(captured_.get_future().share()) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the capture server could not listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawCapture::~RawCapture() {
    // The listener is shut down before the join so that a Serve still waiting on it is woken.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

QString RawCapture::Host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

std::string RawCapture::Head() {
    // A request that does not come within ten seconds reads as an empty string rather than
    // blocking the test.
    if (result_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return result_.get().first;
}

std::string RawCapture::Body() {
    if (result_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return result_.get().second;
}

void RawCapture::Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    // With no connection in ten seconds the promise is still fulfilled, with two empty strings, so
    // the waiting readers are released.
    if (poll(&waiting, 1, 10000) <= 0 || !(waiting.revents & POLLIN)) {
        captured_.set_value({});
        return;
    }
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) {
        captured_.set_value({});
        return;
    }
    std::string data;
    size_t headEnd = std::string::npos;
    size_t want = std::string::npos;
    char buffer[65536];
    // want stays npos until the blank line ending the head is seen; then it becomes the head
    // length plus four plus Content-Length. For example, a head ending at offset 100 with
    // Content-Length: 20 gives want 124.
    while (want == std::string::npos || data.size() < want) {
        pollfd readable{connection, POLLIN, 0};
        // Five seconds of silence or a closed connection also ends reading, keeping whatever has
        // arrived.
        if (poll(&readable, 1, 5000) <= 0) break;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const size_t at = data.find("Content-Length: ");
            // Only a Content-Length header before the blank line counts, and the match is exact
            // and case-sensitive; without one the body is taken as empty.
            const size_t declared = at < headEnd ? std::stoul(data.substr(at + 16)) : 0;
            want = headEnd + 4 + declared;
        }
    }
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(answer_.size()) +
        "\r\nConnection: close\r\n\r\n" + answer_;
    (void)send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
    // Without a complete head, everything read is returned as the head. Otherwise the head keeps
    // its final CRLF and the body starts after the blank line.
    if (headEnd == std::string::npos) {
        captured_.set_value({data, {}});
    } else {
        captured_.set_value({data.substr(0, headEnd + 2), data.substr(headEnd + 4)});
    }
}
