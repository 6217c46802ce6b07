/*
 * Carries each ServiceRequest through an HttpTransport and interprets what comes back. The named
 * constructors fill only the fields their kind uses. Perform picks the transport call by kind,
 * Exchange runs it inside WaitFor, and Ask and AskList parse the bytes into an object or an array.
 * IsAccepted and RefusalReason then judge a parsed answer, so callers can report a failure without
 * checking for the missing-answer case themselves.
 */
#include "service/ServiceCall.h"

#include "platform/Waiting.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"

// Designated initializers leave every field not named at its default, so a Get carries an empty
// form, bytes and picture fields.
ServiceRequest ServiceRequest::Get(const QString& path) { return {.kind = Kind::GetText, .path = path}; }

ServiceRequest ServiceRequest::GetPicture(const QString& path) { return {.kind = Kind::GetPicture, .path = path}; }

ServiceRequest ServiceRequest::PostForm(const QString& path, const QString& body) {
    return {.kind = Kind::PostForm, .path = path, .form = body};
}

ServiceRequest ServiceRequest::PostBytes(const QString& path, const QByteArray& body) {
    return {.kind = Kind::PostBytes, .path = path, .bytes = body};
}

ServiceRequest ServiceRequest::PostPicture(const QString& path, const QString& email, const QString& groupName,
                                           const QString& picturePath) {
    return {
        .kind = Kind::PostPicture, .path = path, .email = email, .groupName = groupName, .picturePath = picturePath};
}

namespace {

std::optional<QByteArray> Perform(const HttpTransport& transport, const ServiceRequest& r) {
    using Kind = ServiceRequest::Kind;
    // Only picture downloads get the larger buffer; every other kind, uploads included, expects a
    // text answer.
    AnswerBuffer answer(r.kind == Kind::GetPicture ? AnswerBuffer::kPictureCapacity : AnswerBuffer::kTextCapacity);
    std::size_t length = 0;
    switch (r.kind) {
        case Kind::GetText:
            length = transport.HttpGetText(r.path, answer);
            break;
        case Kind::GetPicture:
            length = transport.HttpGetBytes(r.path, answer);
            break;
        case Kind::PostForm:
            length = transport.HttpPostForm(r.form, r.path, answer);
            break;
        case Kind::PostBytes:
            length = transport.HttpPostBytes(r.path, r.bytes, answer);
            break;
        case Kind::PostPicture:
            length = transport.HttpPostMultipart(r.path, r.email, r.groupName, r.picturePath, answer);
            break;
    }
    // A zero length from any transport call is reported as no answer, never as an empty answer.
    if (length == 0) return std::nullopt;
    return answer.bytes;
}

}  // namespace

std::optional<QByteArray> Exchange(const HttpTransport& transport, const ServiceRequest& request) {
    // The window keeps painting while the request is under way.
    return WaitFor(kWaitingForService, [&] { return Perform(transport, request); });
}

std::optional<Json::Value> Ask(const HttpTransport& transport, const ServiceRequest& request) {
    const auto bytes = Exchange(transport, request);
    if (!bytes) return std::nullopt;
    // A missing answer and an unparsable or non-object answer both come back as nullopt, so
    // callers cannot tell them apart.
    return ParseAnswer(*bytes);
}

std::optional<Json::Value> AskList(const HttpTransport& transport, const ServiceRequest& request) {
    const auto bytes = Exchange(transport, request);
    if (!bytes) return std::nullopt;
    auto root = ParseJson(*bytes);
    // Only an array root is kept; an object here, even a refusal with a "returnCode", comes back
    // as nothing.
    if (!root || !root->isArray()) return std::nullopt;
    return root;
}

// The answer is parsed and then dropped, but errors the transport throws still reach the caller.
void Tell(const HttpTransport& transport, const ServiceRequest& request) { (void)Ask(transport, request); }

bool IsAccepted(const std::optional<Json::Value>& answer) { return answer && ReturnCode(*answer) == 0; }

std::optional<QString> RefusalReason(const std::optional<Json::Value>& answer) {
    // The checks run in a fixed order: no answer, then acceptance, then the answer's own message,
    // then its code. For example, {"returnCode":3} with no "message" gives "The R3LO service
    // refused it (code 3)."
    if (!answer) return QStringLiteral("The R3LO service did not answer.");
    if (IsAccepted(answer)) return std::nullopt;
    const QString message = AnswerMessage(*answer);
    if (!message.isEmpty()) return message;
    return QStringLiteral("The R3LO service refused it (code %1).").arg(ReturnCode(*answer));
}
