#pragma once

#include <json/value.h>
#include <QByteArray>
#include <QString>

#include <optional>

class HttpTransport;

// What one request to the web service sends. Built with the named
// constructors below; the paths and bodies come from ServiceApi.
struct ServiceRequest {
    enum class Kind { GetText, GetPicture, PostForm, PostBytes, PostPicture };

    static ServiceRequest Get(const QString& path);
    static ServiceRequest GetPicture(const QString& path);
    // A UTF-16 body sent as UTF-8.
    static ServiceRequest PostForm(const QString& path, const QString& body);
    // An 8-bit body sent as its bytes.
    static ServiceRequest PostBytes(const QString& path, const QByteArray& body);
    // The multipart picture upload: an e-mail, a group name and the file.
    static ServiceRequest PostPicture(const QString& path, const QString& email, const QString& groupName,
                                      const QString& picturePath);

    Kind kind = Kind::GetText;
    QString path;
    QString form;         // PostForm
    QByteArray bytes;     // PostBytes
    QString email;        // PostPicture
    QString groupName;    // PostPicture
    QString picturePath;  // PostPicture
};

// The one door through which the program talks to the web service. Every
// request of every window and of the upload goes through these calls.
// Errors of the HTTP client itself throw HttpError.

// The answer's bytes; nothing when no usable answer came.
std::optional<QByteArray> Exchange(const HttpTransport& transport, const ServiceRequest& request);
// The answer as a JSON object; nothing when none came or it is no object.
std::optional<Json::Value> Ask(const HttpTransport& transport, const ServiceRequest& request);
// An answer whose root is an array (the day's activities); nothing otherwise.
std::optional<Json::Value> AskList(const HttpTransport& transport, const ServiceRequest& request);
// Sends a request whose answer is read but not acted on.
void Tell(const HttpTransport& transport, const ServiceRequest& request);
// An answer came and its "returnCode" is 0.
bool IsAccepted(const std::optional<Json::Value>& answer);
// Why a request was not accepted, for a person: the answer's "message" (its
// code when it has none), or that no answer came. Nothing when accepted.
std::optional<QString> RefusalReason(const std::optional<Json::Value>& answer);
