#pragma once

#include "service/AnswerBuffer.h"

#include <QString>

#include <cstddef>

// Limits that keep a dead or stalled service from holding an action for ever
// (the window keeps painting meanwhile, and the person can cancel).
struct HttpTimeouts {
    long connectSeconds = 10;
    long totalSeconds = 60;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is
    // given up.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 20;
};

// The five blocking request operations to the web service. Each creates and
// releases its own client, connection and request.
//
// Every operation returns the length of the answer it stored in `answer`, or 0
// when no usable answer came: a status other than 200, no Content-Length (or
// 0), or an answer that does not fit the buffer. Errors of the client itself
// throw HttpError.
class HttpTransport {
public:
    // `serviceHost` is "HOST" or "HOST:PORT".
    explicit HttpTransport(QString serviceHost, HttpTimeouts timeouts = {});

    // Call once before any thread starts.
    static void GlobalInit();

    // POST of a UTF-16 body sent as UTF-8, with the form header.
    std::size_t HttpPostForm(const QString& body, const QString& path, AnswerBuffer& answer) const;
    // POST of 8-bit text sent as its bytes (up to a zero byte), with the form header.
    std::size_t HttpPostBytes(const QString& path, const QByteArray& body, AnswerBuffer& answer) const;
    // GET with the form header; a text answer.
    std::size_t HttpGetText(const QString& path, AnswerBuffer& answer) const;
    // GET with the form header; the answer's bytes as they came.
    std::size_t HttpGetBytes(const QString& path, AnswerBuffer& answer) const;
    // Multipart POST of an e-mail, a group name and a JPEG file streamed from disk.
    std::size_t HttpPostMultipart(const QString& path, const QString& email, const QString& groupName,
                                  const QString& picturePath, AnswerBuffer& answer) const;

    static const char* const kBoundary;
    // The multipart body around the file's bytes.
    static QByteArray MultipartPreamble(const QString& email, const QString& groupName);
    static QByteArray MultipartTrailer();

private:
    struct Request;
    std::size_t Perform(Request& request, AnswerBuffer& answer) const;

    QString host_;
    HttpTimeouts timeouts_;
};
