/*
 * Tests HttpTransport against a local TestServer that replays queued replies and records each
 * request, and against RawCapture for the exact bytes of a request. They check how form, byte and
 * text bodies are sent, how answers land in an AnswerBuffer under its capacity, and how status
 * codes, zero bytes, byte-order marks, chunking and compression are handled. Further tests check
 * multipart uploads byte for byte and how values that would break the framing are refused. Client
 * failures must raise HttpError with readable text. Each answer case queues one reply before
 * sending one request, so replies and requests pair in order.
 */
#include "service/HttpTransport.h"

#include "service/HttpError.h"
#include "service/ServiceApi.h"
#include "support/RawCapture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "support/QtPrinters.h"

#include <string>

namespace {

using Reply = TestServer::Reply;

// Compresses text in one pass for the fake server's encoded replies. Window bits 31 ask zlib for a
// gzip wrapper and 15 for a zlib (deflate) wrapper. The extra 32 bytes leave room for the gzip
// header and trailer, which compressBound does not count, and the string is then cut to total_out.
std::string Compress(const std::string& text, bool gzip) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class HttpTransportTest : public ::testing::Test {
protected:
    // Writes bytes to a named file in the temporary directory and returns its path, for the
    // multipart calls that read a picture from disk.
    QString WriteFile(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    TestServer server_;
    // Built from server_.Host(), so server_ must be declared before it; reordering the members
    // would read an unconstructed server.
    HttpTransport transport_{server_.Host()};
    QTemporaryDir dir_;
};

TEST_F(HttpTransportTest, RequestsCarryTheFormHeaderAndTheirBodies) {
    AnswerBuffer answer;
    // The UTF-16 form text must go out as UTF-8, as the first expected body shows.
    transport_.HttpPostForm(QStringLiteral("nickname=J\u00fcrgen \u4e16"), QStringLiteral("api/Login/"), answer);
    // The byte body holds a zero followed by "ignored"; only the bytes before the zero are sent.
    transport_.HttpPostBytes(QStringLiteral("api/User/"), QByteArray("a=1&b=\xE9", 7) + '\0' + "ignored", answer);
    transport_.HttpGetText(QStringLiteral("api/User/?email=a%40b.c"), answer);
    transport_.HttpGetBytes(QStringLiteral("api/UserImage/a%40b.c"), answer);

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const struct {
        const char* method;
        const char* target;
        std::string body;
    } expected[] = {
        {"POST", "/api/Login/", "nickname=J\xC3\xBCrgen \xE4\xB8\x96"},  // UTF-16 body sent as UTF-8
        {"POST", "/api/User/", "a=1&b=\xE9"},                            // 8-bit body as it is, up to its zero
        {"GET", "/api/User/?email=a%40b.c", ""},
        {"GET", "/api/UserImage/a%40b.c", ""},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].target, expected[i].target) << i;
        EXPECT_EQ(requests[i].body, expected[i].body) << i;
        EXPECT_EQ(requests[i].Header("Content-Type"), "application/x-www-form-urlencoded") << i;
        // None of these plain requests send Accept-Encoding or Expect, unlike the multipart
        // upload, which does send Accept-Encoding.
        EXPECT_FALSE(requests[i].HasHeader("Accept-Encoding")) << i;
        EXPECT_FALSE(requests[i].HasHeader("Expect")) << i;
    }
}

// One reply, the read call to make and the buffer capacity, with the byte count the call must
// return and the text left in the buffer.
struct AnswerCase {
    const char* name;
    Reply reply;
    bool bytes;  // HttpGetBytes instead of HttpGetText
    std::size_t capacity;
    std::size_t result;
    std::string stored;
};

TEST_F(HttpTransportTest, AnswerReading) {
    const std::string json = "{\"returnCode\":0,\"message\":\"fine\"}";
    // The byte-order mark case returns 7, the 10 bytes sent less the 3-byte mark.
    const AnswerCase cases[] = {
        {"empty object", Reply{.body = "{}"}, false, 16384, 2, "{}"},
        {"byte-order mark removed", Reply{.body = "\xEF\xBB\xBF{\"a\":1}"}, false, 16384, 7, "{\"a\":1}"},
        {"404", Reply{.status = 404, .body = json}, false, 16384, 0, ""},
        {"500", Reply{.status = 500, .body = json}, false, 16384, 0, ""},
        {"text ends at a zero byte", Reply{.body = std::string("ab\0cd", 5)}, false, 16384, 2, "ab"},
        {"bytes keep zero bytes and marks", Reply{.body = std::string("\xEF\xBB\xBF\0x", 5)}, true, 16384, 5,
         std::string("\xEF\xBB\xBF\0x", 5)},
        {"no Content-Length", Reply{.body = json, .kind = Reply::Kind::Chunked}, false, 16384, 0, ""},
        {"Content-Length 0", Reply{.body = ""}, false, 16384, 0, ""},
        {"text fills the buffer less its terminator", Reply{.body = std::string(15, 'x')}, false, 16, 15,
         std::string(15, 'x')},
        {"text one byte too long", Reply{.body = std::string(16, 'x')}, false, 16, 0, ""},
        {"picture fills the buffer", Reply{.body = std::string(16, 'x')}, true, 16, 16, std::string(16, 'x')},
        {"picture one byte too long", Reply{.body = std::string(17, 'x')}, true, 16, 0, ""},
        {"gzip answer decoded", Reply{.body = Compress(json, true), .headers = {{"Content-Encoding", "gzip"}}}, false,
         16384, json.size(), json},
        {"deflate answer decoded", Reply{.body = Compress(json, false), .headers = {{"Content-Encoding", "deflate"}}},
         false, 16384, json.size(), json},
    };
    for (const AnswerCase& c : cases) {
        server_.Enqueue(c.reply);
        AnswerBuffer answer(c.capacity);
        const std::size_t result = c.bytes ? transport_.HttpGetBytes(QStringLiteral("api/x"), answer)
                                           : transport_.HttpGetText(QStringLiteral("api/x"), answer);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(answer.bytes.toStdString(), c.stored) << c.name;
    }
}

TEST_F(HttpTransportTest, MultipartBodyByteForByte) {
    const QString picture = WriteFile("p.jpg", "\xFF\xD8\xFF");
    RawCapture capture("{\"returnCode\":0}");
    AnswerBuffer answer;
    // The returned 16 is the length of the captured reply {"returnCode":0}.
    EXPECT_EQ(HttpTransport(capture.Host())
                  .HttpPostMultipart(QStringLiteral("api/UserImage/"), QStringLiteral("a@b.c"), QStringLiteral("g"),
                                     picture, answer),
              16u);

    const std::string expected =
        "------WebKitFormBoundaryrhYaBmeQUGrOpSZ9\r\n"
        "Content-Disposition: form-data; name=\"email\"\r\n"
        "\r\n"
        "a@b.c\r\n"
        "------WebKitFormBoundaryrhYaBmeQUGrOpSZ9\r\n"
        "Content-Disposition: form-data; name=\"groupname\"\r\n"
        "\r\n"
        "g\r\n"
        "------WebKitFormBoundaryrhYaBmeQUGrOpSZ9\r\n"
        "Content-Disposition: form-data; name=\"fileToUpload\"; filename=\"DummyFileName\"\r\n"
        "Content-Type: image/jpeg\r\n"
        "\r\n"
        "\xFF\xD8\xFF"
        "\r\n------WebKitFormBoundaryrhYaBmeQUGrOpSZ9--\r\n";
    // Pins the body length so that the Content-Length line checked below must read exactly 392.
    ASSERT_EQ(expected.size(), 392u);
    EXPECT_EQ(capture.Body(), expected);
    const std::string head = capture.Head();
    // rfind at position 0 returns 0 only when the head starts with the request line.
    EXPECT_EQ(head.rfind("POST /api/UserImage/ HTTP/1.1\r\n", 0), 0u) << head;
    // Each header line is matched exactly, spacing included, so "Content-Type: " with a space and
    // the others without one are both fixed.
    for (const char* line : {
             "\r\nContent-Length: 392\r\n",
             "\r\nAccept:text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n",
             "\r\nAccept-Encoding:gzip,deflate\r\n",
             "\r\nAccept-Language:zh-TW,zh;q=0.8,en-US;q=0.6,en;q=0.4\r\n",
             "\r\nCache-Control:max-age=0\r\n",
             "\r\nConnection:keep-alive\r\n",
             "\r\nContent-Type: multipart/form-data; boundary=----WebKitFormBoundaryrhYaBmeQUGrOpSZ9\r\n",
         })
        EXPECT_NE(head.find(line), std::string::npos) << line;
}

// Sends a 100000-byte file whose pattern contains zero bytes, so the whole picture must be
// streamed rather than cut at a zero. The gzip-encoded answer must still be decoded.
TEST_F(HttpTransportTest, LargePictureStreamedWholeAndAnswerDecoded) {
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
    const QString picture = WriteFile("big.jpg", bytes);
    const QString email = QStringLiteral("\u00e9@b.c");
    const QString group = QStringLiteral("Walkers \u4e16");
    // The upload advertises gzip, and a server that uses it must still be read.
    const std::string json = "{\"returnCode\":0,\"message\":\"stored\"}";
    server_.Enqueue(Reply{.body = Compress(json, true), .headers = {{"Content-Encoding", "gzip"}}});
    AnswerBuffer answer;
    EXPECT_EQ(transport_.HttpPostMultipart(QStringLiteral("api/Group/"), email, group, picture, answer), json.size());
    EXPECT_EQ(answer.bytes.toStdString(), json);

    const auto request = server_.LastRequest();
    // The declared length is the preamble, the picture and the trailer, with sizes taken from the
    // transport's own pieces.
    const qsizetype declared =
        HttpTransport::MultipartPreamble(email, group).size() + bytes.size() + HttpTransport::MultipartTrailer().size();
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(declared));
    ASSERT_EQ(request.parts.size(), 3u);
    EXPECT_EQ(request.parts[0].name, "email");
    EXPECT_EQ(request.parts[0].content, email.toStdString());
    EXPECT_EQ(request.parts[1].name, "groupname");
    EXPECT_EQ(request.parts[1].content, group.toStdString());
    EXPECT_EQ(request.parts[2].name, "fileToUpload");
    EXPECT_EQ(request.parts[2].filename, "DummyFileName");
    EXPECT_EQ(request.parts[2].contentType, "image/jpeg");
    EXPECT_EQ(request.parts[2].content, bytes.toStdString());
}

// A line break or the boundary text in either the email or the group name raises HttpError before
// anything is sent, as the empty request list at the end shows.
TEST_F(HttpTransportTest, MultipartRefusesValuesThatBreakTheFraming) {
    const QString picture = WriteFile("p.jpg", "abc");
    const QString bad[] = {QStringLiteral("a@b.c\r\nContent-Disposition: x"), QStringLiteral("line\nbreak"),
                           QStringLiteral("x------WebKitFormBoundaryrhYaBmeQUGrOpSZ9")};
    for (const QString& value : bad) {
        AnswerBuffer answer;
        EXPECT_THROW(
            transport_.HttpPostMultipart(QStringLiteral("api/Group/"), value, QStringLiteral("g"), picture, answer),
            HttpError);
        EXPECT_THROW(
            transport_.HttpPostMultipart(QStringLiteral("api/Group/"), QStringLiteral("a@b.c"), value, picture, answer),
            HttpError);
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// A missing picture file raises HttpError naming the file, and no request reaches the server.
TEST_F(HttpTransportTest, UnreadablePictureRaises) {
    AnswerBuffer answer;
    try {
        transport_.HttpPostMultipart(QStringLiteral("api/Group/"), QStringLiteral("a@b.c"), QStringLiteral("g"),
                                     dir_.filePath(QStringLiteral("missing.jpg")), answer);
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("missing.jpg"))) << e.what();
    }
    EXPECT_TRUE(server_.Requests().empty());
}

// Form-special characters in both values must survive encoding: decoding yields exactly two
// fields, so "&password=" inside the password did not split off a third.
TEST_F(HttpTransportTest, ValuesWithFormCharactersArriveIntact) {
    const QString email = QStringLiteral("a&b=c+d%e f?g/h#i@x.org");
    const QString password = QStringLiteral("p&password=hacked");
    AnswerBuffer answer;
    transport_.HttpPostForm(ServiceApi::LoginBody(email, password), ServiceApi::LoginPath(), answer);
    const auto fields = DecodeForm(server_.LastRequest().body);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], std::make_pair(QStringLiteral("email"), email));
    EXPECT_EQ(fields[1], std::make_pair(QStringLiteral("password"), password));
}

// Failures of the client itself raise HttpError with a text that says so
// plainly and names the host.
class HttpTransportFailureTest : public ::testing::Test {
protected:
    // Short limits keep the failure tests quick: 2 seconds to connect and 1 second in total.
    static HttpTimeouts Short() { return HttpTimeouts{.connectSeconds = 2, .totalSeconds = 1, .lowSpeedSeconds = 1}; }
    static QString RaisedText(const HttpTransport& transport) {
        AnswerBuffer answer;
        try {
            transport.HttpGetText(QStringLiteral("api/x"), answer);
        } catch (const HttpError& e) {
            return e.Text();
        }
        return {};
    }
};

// The server is destroyed at the end of the block, so its host is valid but refuses connections.
TEST_F(HttpTransportFailureTest, ConnectionRefused) {
    QString host;
    {
        TestServer gone;
        host = gone.Host();
    }
    const QString text = RaisedText(HttpTransport(host, Short()));
    // A plain sentence first, then the technical text.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The R3LO service could not be reached.\n\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(host)) << text.toStdString();
}

TEST_F(HttpTransportFailureTest, UnknownHost) {
    // The .invalid top-level name is reserved and never resolves.
    const QString text = RaisedText(HttpTransport(QStringLiteral("no-such-host.invalid"), Short()));
    EXPECT_TRUE(text.contains(QStringLiteral("no-such-host.invalid"))) << text.toStdString();
}

TEST_F(HttpTransportFailureTest, ConnectionBrokenMidAnswer) {
    TestServer server;
    // The broken reply stops partway through its body, which must raise rather than return a
    // partial answer.
    server.Enqueue(Reply{.body = "{\"returnCode\":0", .kind = Reply::Kind::Broken});
    EXPECT_FALSE(RaisedText(HttpTransport(server.Host(), Short())).isEmpty());
}

TEST_F(HttpTransportFailureTest, SilentServerTimesOut) {
    TestServer server;
    // A hanging reply never answers, and the total time-out must end the call well within 10
    // seconds.
    server.Enqueue(Reply{.kind = Reply::Kind::Hang});
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(RaisedText(HttpTransport(server.Host(), Short())).isEmpty());
    EXPECT_LT(timer.elapsed(), 10000);  // bounded by the time-out, not by the server
}

}  // namespace
