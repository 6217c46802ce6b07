/*
 * Serves HTTP on a loopback ephemeral port from its own thread, sending every GET and POST to
 * Handle. Handle records the request, then answers with the next scripted reply or the default
 * one. One mutex guards the script, default, records and stop flag. The destructor sets the flag
 * and signals the condition variable, which wakes hanging and delayed handlers. DecodeForm reuses
 * the server's form decoder and turns its fields into QStrings, keeping their order.
 */
#include "support/TestServer.h"

#include "server/FormDecoding.h"

#include <chrono>
#include <stdexcept>

std::vector<std::pair<QString, QString>> DecodeForm(const std::string& body) {
    std::vector<std::pair<QString, QString>> fields;
    // Field order and duplicate keys are kept; fromStdString reads the bytes as UTF-8.
    for (const auto& [key, value] : DecodeFormBody(body).fields)
        fields.emplace_back(QString::fromStdString(key), QString::fromStdString(value));
    return fields;
}

std::string TestServer::Recorded::Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

TestServer::TestServer() {
    // Disabling Nagle lets small replies leave at once rather than waiting to be batched.
    server_.set_tcp_nodelay(true);
    auto reading = [this](const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) {
        // Read through a content reader: no size limit on form bodies, and
        // multipart bodies part by part as the server's parser sees them.
        std::string body;
        std::vector<Part> parts;
        if (request.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& header) {
                    // Each part header opens a new Part with empty content, and the data chunks
                    // that follow are appended to the most recent one.
                    parts.push_back(Part{header.name, header.filename, header.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t length) {
                    parts.back().content.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, size_t length) {
                body.append(data, length);
                return true;
            });
        }
        Handle(request, response, std::move(body), std::move(parts));
    };
    auto plain = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response, request.body, {});
    };
    // ".*" matches every path. GET bodies are taken from the request as it arrived, while POST
    // bodies go through the content reader.
    server_.Get(".*", plain);
    server_.Post(".*", reading);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // bind_to_any_port gives the chosen port, or a value of zero or below on failure.
    if (port_ <= 0) throw std::runtime_error("the test server could not bind a port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so a server stopped right
    // after it was made would never end: wait for the loop (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the lock, so a handler cannot miss it between checking the
        // predicate and starting to wait.
        stopped_ = true;
    }
    stopping_.notify_all();
    server_.stop();
    thread_.join();
}

QString TestServer::Host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

void TestServer::Enqueue(Reply reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reply));
}

void TestServer::SetDefault(Reply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
}

std::vector<TestServer::Recorded> TestServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

TestServer::Recorded TestServer::LastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? Recorded{} : requests_.back();
}

void TestServer::Handle(const httplib::Request& request, httplib::Response& response, std::string body,
                        std::vector<Part> parts) {
    Reply reply;
    {
        std::unique_lock lock(mutex_);
        // The request is recorded before a reply is chosen, so even Hang requests appear in
        // Requests().
        requests_.push_back(
            Recorded{request.method, request.target, request.headers, std::move(body), std::move(parts)});
        if (script_.empty()) {
            reply = default_;
        } else {
            reply = std::move(script_.front());
            script_.pop_front();
        }
        if (reply.kind == Reply::Kind::Hang) {
            // The wait releases the mutex, so other requests are still recorded and answered while
            // this one hangs.
            stopping_.wait(lock, [this] { return stopped_; });
            return;
        }
        // For example, delayMs 300 holds the answer for 300 ms, ending early if the destructor
        // sets stopped_.
        if (reply.delayMs > 0)
            stopping_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
    }
    // The response is built after the lock is released.
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    if (reply.kind == Reply::Kind::Broken) {
        // The declared length is 100 bytes more than the body, so a "{}" body declares 102 bytes,
        // sends 2, and returning false drops the connection.
        response.set_content_provider(reply.body.size() + 100, reply.contentType,
                                      [text = reply.body](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write(text.data(), text.size());
                                          return false;  // drop the connection
                                      });
    } else if (reply.kind == Reply::Kind::Chunked) {
        // The whole body goes out as one chunk, followed by the terminating chunk.
        response.set_chunked_content_provider(reply.contentType, [text = reply.body](size_t, httplib::DataSink& sink) {
            sink.write(text.data(), text.size());
            sink.done();
            return true;
        });
    } else {
        response.set_content(reply.body, reply.contentType);
    }
}
