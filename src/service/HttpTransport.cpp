/*
 * Runs each request to the web service through its own libcurl easy handle, driven by a multi
 * handle so that a cancel ends it promptly. Perform builds the URL and headers, sends either a
 * whole body or a MultipartSource stream, and lets Receiver collect the answer within the buffer's
 * limit. Status and Content-Length then decide between an answer, 0 and an HttpError. The five
 * public operations only fill a Request and call Perform.
 */
#include "service/HttpTransport.h"

#include "platform/ScopeExit.h"
#include "platform/Waiting.h"
#include "service/HttpError.h"

#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr std::size_t kPictureChunk = 16384;
const char kFormHeader[] = "Content-Type: application/x-www-form-urlencoded";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct EasyDeleter {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

void Append(HeaderList& list, const char* line) {
    // curl_slist_append returns the head on success and NULL on failure, leaving the old list
    // intact; release before reset keeps reset from freeing nodes that the new head still links.
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) throw HttpError(QStringLiteral("Out of memory while preparing a request to the web service."));
    (void)list.release();
    list.reset(grown);
}

// Serves the multipart body to libcurl: the preamble, the picture file in
// chunks of at most 16384 bytes, the trailer. Never more than the declared
// length, so a file that grows while it is sent cannot break the framing.
class MultipartSource {
public:
    MultipartSource(QByteArray preamble, QFile& file, qint64 fileSize, QByteArray trailer)
        : preamble_(std::move(preamble)), file_(file), fileLeft_(fileSize), trailer_(std::move(trailer)) {}

    // libcurl read callback: size * count is the room in buffer, and the count returned is what
    // was filled; 0, once the trailer is fully sent, ends the body.
    static size_t Read(char* buffer, size_t size, size_t count, void* self) {
        return static_cast<MultipartSource*>(self)->Fill(buffer, size * count);
    }

    const QString& Failure() const { return failure_; }

private:
    size_t Fill(char* buffer, size_t room) {
        if (preambleSent_ < preamble_.size()) return Copy(preamble_, preambleSent_, buffer, room);
        if (fileLeft_ > 0) {
            // Example: room 65536 with 100000 file bytes left gives want = 16384, the chunk cap.
            const qint64 want = std::min<qint64>({static_cast<qint64>(room), fileLeft_, qint64{kPictureChunk}});
            const qint64 got = file_.read(buffer, want);
            // A read of 0 or less before fileLeft_ reaches 0 means the file shrank or failed;
            // failure_ is kept so that Perform throws this text instead of a generic transfer
            // error.
            if (got <= 0) {
                failure_ = QStringLiteral("The picture file %1 could not be read to its end.").arg(file_.fileName());
                return CURL_READFUNC_ABORT;
            }
            fileLeft_ -= got;
            return static_cast<size_t>(got);
        }
        return Copy(trailer_, trailerSent_, buffer, room);
    }

    static size_t Copy(const QByteArray& from, qsizetype& sent, char* buffer, size_t room) {
        const size_t n = std::min(room, static_cast<size_t>(from.size() - sent));
        std::memcpy(buffer, from.constData() + sent, n);
        sent += static_cast<qsizetype>(n);
        return n;
    }

    QByteArray preamble_;
    qsizetype preambleSent_ = 0;
    QFile& file_;
    qint64 fileLeft_;
    QByteArray trailer_;
    qsizetype trailerSent_ = 0;
    QString failure_;
};

// Collects the answer body; stops the transfer as soon as the answer cannot
// be used, so a refused or oversized answer is never read in full.
struct Receiver {
    CURL* curl = nullptr;
    std::size_t limit = 0;
    QByteArray body;
    bool unusable = false;

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        return static_cast<Receiver*>(self)->Take(data, size * count);
    }

    size_t Take(const char* data, size_t n) {
        long status = 0;
        curl_off_t declared = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        // Checked on every chunk, so the first chunk of a non-200 or length-less answer already
        // stops it. Example: a text capacity of 16384 gives a limit of 16383; with 16000 bytes
        // held, a 500-byte chunk makes 16500 and is refused.
        if (status != 200 || declared <= 0 || static_cast<std::size_t>(body.size()) + n > limit) {
            // unusable tells Perform that this write error was a refusal, to be answered with 0
            // rather than an exception.
            unusable = true;
            return CURL_WRITEFUNC_ERROR;
        }
        body.append(data, static_cast<qsizetype>(n));
        return n;
    }
};

struct MultiDeleter {
    void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};

// curl_easy_perform, except that a cancelled wait ends the transfer at once:
// the poll is woken by the cancel instead of sleeping to its time-out.
CURLcode PerformCancellable(CURL* curl) {
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi) throw HttpError(QStringLiteral("The HTTP client could not be started."));
    CURLM* m = multi.get();
    if (curl_multi_add_handle(m, curl) != CURLM_OK)
        throw HttpError(QStringLiteral("The HTTP client could not be started."));
    // The easy handle must leave the multi handle before either is cleaned up; detach is declared
    // after multi, so it is destroyed first.
    const ScopeExit detach{[&] { curl_multi_remove_handle(m, curl); }};
    // While wake lives, a cancel calls curl_multi_wakeup, so a poll waiting up to 1000 ms returns
    // at once and the loop reaches ThrowIfCancelled.
    const CancelWake wake([m] { curl_multi_wakeup(m); });
    int running = 1;
    while (running > 0) {
        ThrowIfCancelled();
        // A multi-level failure becomes CURLE_FAILED_INIT, which Perform reports as the service
        // not being reached.
        if (curl_multi_perform(m, &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running > 0 && curl_multi_poll(m, nullptr, 0, 1000, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
    }
    // A cancel that lands as the transfer ends still throws, so a cancelled action never gets an
    // answer.
    ThrowIfCancelled();
    int left = 0;
    // This handle's result comes from its DONE message; without one the call reports
    // CURLE_FAILED_INIT.
    while (CURLMsg* message = curl_multi_info_read(m, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

}  // namespace

struct HttpTransport::Request {
    explicit Request(QString target, bool isPost = false, QByteArray content = {})
        : path(std::move(target)), post(isPost), body(std::move(content)) {}

    QString path;
    bool post = false;
    QByteArray body;                    // sent whole (form and byte bodies)
    bool text = true;                   // text answer: room for the terminator, BOM removal
    MultipartSource* source = nullptr;  // streamed multipart body instead of `body`
    curl_off_t sourceLength = 0;
};

const char* const HttpTransport::kBoundary = "----WebKitFormBoundaryrhYaBmeQUGrOpSZ9";

HttpTransport::HttpTransport(QString serviceHost, HttpTimeouts timeouts)
    : host_(std::move(serviceHost)), timeouts_(timeouts) {}

void HttpTransport::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t HttpTransport::HttpPostForm(const QString& body, const QString& path, AnswerBuffer& answer) const {
    Request request{path, true, body.toUtf8()};
    return Perform(request, answer);
}

std::size_t HttpTransport::HttpPostBytes(const QString& path, const QByteArray& body, AnswerBuffer& answer) const {
    // Bytes after the first zero byte are not sent.
    const qsizetype end = body.indexOf('\0');
    Request request{path, true, end < 0 ? body : body.left(end)};
    return Perform(request, answer);
}

std::size_t HttpTransport::HttpGetText(const QString& path, AnswerBuffer& answer) const {
    Request request{path};
    return Perform(request, answer);
}

std::size_t HttpTransport::HttpGetBytes(const QString& path, AnswerBuffer& answer) const {
    Request request{path};
    // A byte answer keeps any byte-order mark and zero bytes and may fill the whole capacity.
    request.text = false;
    return Perform(request, answer);
}

QByteArray HttpTransport::MultipartPreamble(const QString& email, const QString& groupName) {
    const QByteArray separator = QByteArray("--") + kBoundary + "\r\n";
    // Each part starts with the boundary line; the last one opens the file part, whose bytes
    // MultipartSource sends right after this preamble.
    return separator + "Content-Disposition: form-data; name=\"email\"\r\n\r\n" + email.toUtf8() + "\r\n" + separator +
           "Content-Disposition: form-data; name=\"groupname\"\r\n\r\n" + groupName.toUtf8() + "\r\n" + separator +
           "Content-Disposition: form-data; name=\"fileToUpload\"; filename=\"DummyFileName\"\r\n" +
           "Content-Type: image/jpeg\r\n\r\n";
}

QByteArray HttpTransport::MultipartTrailer() { return QByteArray("\r\n--") + kBoundary + "--\r\n"; }

std::size_t HttpTransport::HttpPostMultipart(const QString& path, const QString& email, const QString& groupName,
                                             const QString& picturePath, AnswerBuffer& answer) const {
    // A value must not be able to end its part early or start a new one.
    for (const QString& value : {email, groupName}) {
        // Each value goes into its part unencoded, so a line break or the boundary text inside it
        // would change the framing.
        if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QLatin1String(kBoundary)))
            throw HttpError(QStringLiteral("The picture upload was refused: \"%1\" contains a line break or the "
                                           "form boundary.")
                                .arg(value));
    }
    QFile file(picturePath);
    if (!file.open(QIODevice::ReadOnly))
        throw HttpError(
            QStringLiteral("The picture file %1 could not be opened: %2").arg(picturePath, file.errorString()));

    const QByteArray preamble = MultipartPreamble(email, groupName);
    const QByteArray trailer = MultipartTrailer();
    // The size is read once; MultipartSource sends no more file bytes than this, and sourceLength
    // declares the same total as the body length.
    const qint64 fileSize = file.size();
    // source lives in this frame and Perform is done with it before returning, so the pointer in
    // request stays valid.
    MultipartSource source(preamble, file, fileSize, trailer);
    Request request{path, true};
    request.source = &source;
    request.sourceLength = preamble.size() + fileSize + trailer.size();
    return Perform(request, answer);
}

std::size_t HttpTransport::Perform(Request& request, AnswerBuffer& answer) const {
    // Cleared first, so every return of 0 and every throw leaves an empty answer.
    answer.bytes.clear();
    GlobalInit();
    EasyHandle curl(curl_easy_init());
    if (!curl) throw HttpError(QStringLiteral("The HTTP client could not be started."));
    CURL* c = curl.get();

    const QByteArray url = "http://" + host_.toUtf8() + "/" + request.path.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "R3LO");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeouts_.connectSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeouts_.totalSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, timeouts_.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeouts_.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    // A redirect is not followed; its status is not 200, so it yields 0.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Decode a gzip or deflate answer even where none was asked for, so the
    // answer convention always reads plain text.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");

    HeaderList headers;
    if (request.source) {
        Append(headers, "Accept:text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
        Append(headers, "Accept-Encoding:gzip,deflate");
        Append(headers, "Accept-Language:zh-TW,zh;q=0.8,en-US;q=0.6,en;q=0.4");
        Append(headers, "Cache-Control:max-age=0");
        Append(headers, "Connection:keep-alive");
        Append(headers, (QByteArray("Content-Type: multipart/form-data; boundary=") + kBoundary).constData());
    } else {
        Append(headers, kFormHeader);
        Append(headers, "Accept-Encoding:");  // only the multipart upload advertises compression
    }
    Append(headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (request.source) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &MultipartSource::Read);
        curl_easy_setopt(c, CURLOPT_READDATA, request.source);
        // The exact body length lets libcurl send a Content-Length header rather than a chunked
        // body.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, request.sourceLength);
    } else if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // POSTFIELDS is given a pointer to request.body, which the caller's Request keeps alive
        // until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    Receiver receiver;
    receiver.curl = c;
    // Example: the default text buffer of 16384 takes at most 16383 bytes, keeping its last byte
    // for the terminator; a picture buffer takes all 524288.
    receiver.limit = request.text ? answer.capacity - 1 : answer.capacity;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receiver::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);

    const CURLcode rc = PerformCancellable(c);
    // The refusal from Receiver, meaning non-200, no length or too long, gives the caller 0 rather
    // than an error.
    if (rc == CURLE_WRITE_ERROR && receiver.unusable) return 0;
    // A picture file that could not be read is reported with its own text rather than as an
    // unreachable service.
    if (rc == CURLE_ABORTED_BY_CALLBACK && request.source && !request.source->Failure().isEmpty())
        throw HttpError(request.source->Failure());
    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
        // A plain sentence first; the technical text is for whoever helps.
        throw HttpError(
            QStringLiteral("The R3LO service could not be reached.\n\nDetails: %1 (%2)").arg(detail, host_));
    }

    long status = 0;
    curl_off_t declared = -1;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    // Checked again because an answer without body bytes never reaches Receiver: a 204, or a 200
    // with length 0, ends here.
    if (status != 200 || declared <= 0) return 0;

    QByteArray& body = receiver.body;
    if (!request.text) {
        answer.bytes = std::move(body);
        return static_cast<std::size_t>(answer.bytes.size());
    }
    // Only a leading byte-order mark is removed; the text then ends at its first zero byte, and
    // the returned length counts the bytes before it.
    if (body.startsWith(kByteOrderMark)) body.remove(0, 3);
    const qsizetype end = body.indexOf('\0');
    if (end >= 0) body.truncate(end);
    answer.bytes = std::move(body);
    return static_cast<std::size_t>(answer.bytes.size());
}
