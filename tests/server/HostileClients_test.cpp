/*
 * Tests the reference service against clients that send cut-off, oversized, malformed or slow
 * requests, and also covers password reset mail, log-in throttling and timing, input checks and
 * the service's command line. RawClient writes raw bytes over a loopback socket and reads until
 * the service closes or stays silent for 5 s. PostHead and Part build the HTTP head and the
 * multipart parts by hand. HostileClientsTest builds on ServiceFixture, which provides transport_,
 * a clock_ the tests can advance, and dir_ holding the service's outbox. Two tests run without the
 * fixture: one starts its own ReferenceService to time log-ins, and one runs the service program.
 */
#include "dayrecord/DayRecordFormat.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceApi.h"
#include "service/UserProfile.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace ServiceApi;
using Steady = std::chrono::steady_clock;

const QString kAnn = QStringLiteral("ann@example.com");
// Return codes these tests expect: 2 for a wrong password or an unknown e-mail, 4 for bad input,
// and 8 while log-in is throttled.
constexpr int kWrongPassword = 2;
constexpr int kBadInput = 4;
constexpr int kTooManyTries = 8;

// A client that speaks raw bytes to the service, as a hostile one would.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // The 5 s receive timeout is what ends Answer when the service stays silent without
        // closing.
        timeval wait{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawClient() { Close(); }
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Send(const std::string& bytes) {
        // True only if the whole buffer went out in one send; MSG_NOSIGNAL turns a closed peer
        // into a failed send instead of SIGPIPE.
        return connected_ &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything the service answers until it closes (or 5 s of silence).
    std::string Answer() {
        std::string answer;
        char buffer[4096];
        // Stops when recv returns 0, because the peer closed, or -1, because of the timeout or an
        // error.
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        return answer;
    }
    void Close() {
        // fd_ is set to -1 after closing, so Close may run again, as it does from the destructor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The declared length is passed apart from the body, so callers can declare more than they send.
// Connection: close makes the service end the connection after answering, so Answer returns
// without waiting for the timeout.
std::string PostHead(const std::string& path, std::size_t length, const std::string& type) {
    return "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

const std::string kForm = "application/x-www-form-urlencoded";
const std::string kBoundary = "XyZ";

// One multipart part under the XyZ boundary; file adds a filename and a content type. Callers
// append the closing "--XyZ--" themselves, or leave it out on purpose.
std::string Part(const std::string& name, const std::string& content, bool file = false) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"" +
           (file ? "; filename=\"a.jpg\"\r\nContent-Type: image/jpeg" : "") + "\r\n\r\n" + content + "\r\n";
}

class HostileClientsTest : public ServiceFixture {
protected:
    // Returns the service's return code for creating an account with fixed profile values.
    int Create(const QString& email, const QString& password = QStringLiteral("secret1")) {
        return PostCode(CreatePath(), CreateBody({.email = email,
                                                  .password = password,
                                                  .nickname = QStringLiteral("WALKER"),
                                                  .firstname = QStringLiteral("Ann"),
                                                  .weight = 60,
                                                  .height = 165,
                                                  .length = 80}));
    }
    int Login(const QString& email, const QString& password) {
        return PostCode(LoginPath(), LoginBody(email, password));
    }
    int Port() const { return service_->Port(); }
    // A body sent only in part, then the client goes away.
    void SendHalf(const QString& path, const std::string& bytes) {
        RawClient client(Port());
        ASSERT_TRUE(
            client.Send(PostHead(path.toStdString(), bytes.size(), kForm) + bytes.substr(0, bytes.size() - 12)));
        client.Close();
        // The pause lets the service see the close before the next request reads the data.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the service sees the end
    }
    bool HasPicture() {
        AnswerBuffer answer;
        // True when fetching the picture returns more than zero bytes.
        return transport_->HttpGetBytes(UserImagePath() + kAnn, answer) > 0;
    }
};

// A body cut short must change nothing: the profile keeps its name and activity data, and the old
// password still logs in.
TEST_F(HostileClientsTest, OnlyWholeBodiesAreApplied) {
    ASSERT_EQ(Create(kAnn), 0);
    const auto before = ReadUserProfile(*transport_, kAnn);
    ASSERT_TRUE(before);

    UserProfile changed = *before;
    changed.firstname = QStringLiteral("Mallory");
    changed.activityArrayData = QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
    SendHalf(UserPath(), TextProfileBody(changed, QString()).toStdString());
    SendHalf(ChangePasswordPath(),
             ChangePasswordBody(kAnn, QStringLiteral("secret1"), QStringLiteral("longer-secret")).toStdString());
    const auto after = ReadUserProfile(*transport_, kAnn);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->firstname, before->firstname);
    EXPECT_EQ(after->activityArrayData, before->activityArrayData);
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), 0);
    EXPECT_EQ(Login(kAnn, QStringLiteral("longer")), kWrongPassword);

    // A declared length beyond any request is refused before the body.
    {
        RawClient client(Port());
        // 100,000,000,000 bytes are declared and no body is sent; the service must answer 413 from
        // the head alone.
        ASSERT_TRUE(client.Send(PostHead("api/User/", 100000000000, kForm)));
        EXPECT_EQ(client.Answer().substr(0, 12), "HTTP/1.1 413");
    }
    // Pictures: without the closing boundary, and with the file twice.
    const std::string jpeg = "\xFF\xD8\xFF\xE0picture";
    const std::string email = Part("email", "ann@example.com") + Part("groupname", "");
    const std::string type = "multipart/form-data; boundary=" + kBoundary;
    // One body lacks the closing boundary and the other carries the file twice; both get 400, and
    // no picture is stored.
    for (const std::string& body :
         {email + Part("fileToUpload", jpeg, true),
          email + Part("fileToUpload", jpeg, true) + Part("fileToUpload", jpeg, true) + "--" + kBoundary + "--\r\n"}) {
        RawClient client(Port());
        ASSERT_TRUE(client.Send(PostHead("api/UserImage/", body.size(), type) + body));
        const std::string answer = client.Answer();
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 400") << answer;
    }
    EXPECT_FALSE(HasPicture());
    // The same picture, whole: taken.
    const std::string whole = email + Part("fileToUpload", jpeg, true) + "--" + kBoundary + "--\r\n";
    RawClient client(Port());
    ASSERT_TRUE(client.Send(PostHead("api/UserImage/", whole.size(), type) + whole));
    EXPECT_NE(client.Answer().find("\"returnCode\":0"), std::string::npos);
    EXPECT_TRUE(HasPicture());
}

TEST_F(HostileClientsTest, SlowClientsDoNotHoldUpOthers) {
    ASSERT_EQ(Create(kAnn), 0);
    // Twelve clients drip their headers, twelve their bodies, a byte every
    // 300 ms; each notes when the service cut it off.
    std::atomic<bool> stop{false};
    // time_point::max marks a client that was never cut off or stopped.
    std::vector<Steady::time_point> cut(24, Steady::time_point::max());
    std::vector<std::thread> clients(24);
    for (int i = 0; i < 24; ++i) {
        // Clients 0 to 11 drip the head itself; clients 12 to 23 send the head at once and then
        // drip a 100-byte body. At 300 ms a byte that takes about 30 s, well past the request
        // below.
        clients[static_cast<std::size_t>(i)] = std::thread([&, i] {
            RawClient client(Port());
            const std::string head = PostHead("api/User/", 100, kForm);
            std::string drip = i < 12 ? head : std::string(100, 'x');
            if (i >= 12 && !client.Send(head)) return;
            for (char c : drip) {
                if (stop) return;
                if (!client.Send(std::string(1, c))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            // Reached when a send fails or the drip ends, but not when stop cut the loop short.
            cut[static_cast<std::size_t>(i)] = Steady::now();
        });
    }
    // Half a second lets every client connect and start dripping before the request is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto asked = Steady::now();
    std::optional<Json::Value> answer;
    try {
        answer = Get(Daily4Path(kAnn, QStringLiteral("2015-07-08")));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    const auto answered = Steady::now();
    // Each thread notices stop before its next byte, so join waits at most about 300 ms.
    stop = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(ReturnCode(*answer), 0);
    // Answered while every slow client was still connected and dripping.
    EXPECT_LT(answered, *std::min_element(cut.begin(), cut.end()));
    EXPECT_LT(asked, answered);
}

TEST_F(HostileClientsTest, PasswordResetByAOneTimeCode) {
    ASSERT_EQ(Create(kAnn), 0);
    // Asking for a reset only sends mail; the old password still works until the link is used.
    EXPECT_EQ(PostCode(ForgetPasswordPath(), ForgetPasswordBody(kAnn)), 0);
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), 0);  // nothing changed yet

    // The service writes each mail as an .eml file into the outbox under the fixture's directory.
    const QDir outbox(dir_.filePath(QStringLiteral("outbox")));
    const QStringList mails = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    QFile mail(outbox.filePath(mails[0]));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(mail.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTo: <ann@example.com>\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: Choose a new R3LO password")));
    // The link must point at this service's own port and carry a 32-character code of lowercase
    // letters and digits.
    const auto link =
        QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/reset\\?code=([a-z0-9]{32})")).match(text);
    ASSERT_TRUE(link.hasMatch()) << text.toStdString();
    EXPECT_EQ(link.captured(1).toInt(), Port());
    const std::string code = link.captured(2).toStdString();
    // The code must not appear in the service log.
    EXPECT_EQ(Log().find(code), std::string::npos);  // the code is in the mail only

    httplib::Client web("127.0.0.1", Port());
    const auto page = web.Get("/reset?code=" + code);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("name=\"password\""), std::string::npos);
    // A code that is not one the service issued gets 400.
    EXPECT_EQ(web.Get("/reset?code=%3Cscript%3E")->status, 400);

    const auto set = web.Post("/reset", "code=" + code + "&password=fresh-one", "application/x-www-form-urlencoded");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200) << set->body;
    EXPECT_EQ(Login(kAnn, QStringLiteral("fresh-one")), 0);
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), kWrongPassword);
    // Once only.
    EXPECT_EQ(web.Post("/reset", "code=" + code + "&password=third-one", "application/x-www-form-urlencoded")->status,
              400);
    EXPECT_EQ(Login(kAnn, QStringLiteral("fresh-one")), 0);

    // A code more than an hour old sets nothing.
    EXPECT_EQ(PostCode(ForgetPasswordPath(), ForgetPasswordBody(kAnn)), 0);
    std::string late;
    // A second request writes a second mail, and the loop keeps the code that differs from the one
    // already used.
    for (const QString& name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile f(outbox.filePath(name));
        (void)f.open(QIODevice::ReadOnly);
        const auto m = QRegularExpression(QStringLiteral("code=([a-z0-9]{32})")).match(QString::fromUtf8(f.readAll()));
        if (m.hasMatch() && m.captured(1).toStdString() != code) late = m.captured(1).toStdString();
    }
    ASSERT_FALSE(late.empty());
    // 3601 s takes the code past one hour, so using it must fail and change nothing.
    clock_.Advance(3601);
    EXPECT_EQ(web.Post("/reset", "code=" + late + "&password=third-one", "application/x-www-form-urlencoded")->status,
              400);
    EXPECT_EQ(Login(kAnn, QStringLiteral("fresh-one")), 0);
}

TEST_F(HostileClientsTest, LogInIsThrottledAfterTheFifthFailure) {
    ASSERT_EQ(Create(kAnn), 0);
    // Five wrong passwords are answered with the ordinary code 2.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Login(kAnn, QStringLiteral("guess%1").arg(i)), kWrongPassword) << i;
    // The right password too must wait now, and the answer says until when.
    const auto refused = Post(LoginPath(), LoginBody(kAnn, QStringLiteral("secret1")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(ReturnCode(*refused), kTooManyTries);
    EXPECT_TRUE(AnswerMessage(*refused).contains(QStringLiteral("try again after ")))
        << AnswerMessage(*refused).toStdString();
    // After 61 s on the fixture's clock the right password works again.
    clock_.Advance(61);  // a minute after the fifth failure
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), 0);
    // Unknown e-mails count the same way.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Login(QStringLiteral("nobody@example.com"), QStringLiteral("x")), kWrongPassword);
    EXPECT_EQ(Login(QStringLiteral("nobody@example.com"), QStringLiteral("x")), kTooManyTries);
}

// Without the fixture: its own service, its own database in a temporary directory, and a temporary
// log file.
TEST(LogInTiming, AnUnknownEMailTakesAsLongAsAKnownOne) {
    // With the real hashing cost: a missing account must not answer faster.
    QTemporaryDir dir;
    std::FILE* log = std::tmpfile();
    ReferenceService service({.databasePath = dir.filePath(QStringLiteral("s.db")).toStdString(), .log = log});
    // Binding port 0 leaves the choice of port to the system; a positive result is the port in
    // use.
    ASSERT_GT(service.Bind("127.0.0.1", 0), 0);
    service.Start();
    const HttpTransport transport(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
    const QString account =
        CreateBody({.email = kAnn, .password = QStringLiteral("secret1"), .weight = 60, .height = 165, .length = 80});
    ASSERT_TRUE(IsAccepted(Ask(transport, ServiceRequest::PostForm(CreatePath(), account))));
    // Three log-ins with different wrong passwords; after sorting, ms[1] is the median, which
    // damps a single slow or fast run.
    auto median = [&](const QString& email) {
        std::vector<double> ms;
        for (int i = 0; i < 3; ++i) {
            const auto start = Steady::now();
            Ask(transport, ServiceRequest::PostForm(LoginPath(), LoginBody(email, QStringLiteral("wrong%1").arg(i))));
            ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        return ms[1];
    };
    const double known = median(kAnn);
    const double unknown = median(QStringLiteral("nobody@example.com"));
    // An unknown address must take more than 60% of the time a known one takes.
    EXPECT_GT(unknown, known * 0.6) << known << " ms against " << unknown << " ms";
    service.Stop();
    std::fclose(log);
}

TEST_F(HostileClientsTest, TextMustBeUtf8AndDatesExact) {
    ASSERT_EQ(Create(kAnn), 0);
    const auto profile = ReadUserProfile(*transport_, kAnn);
    ASSERT_TRUE(profile);
    QByteArray body = TextProfileBody(*profile, QString());
    // 10 is the length of "firstname=", so the invalid UTF-8 bytes land at the start of the value.
    const qsizetype at = body.indexOf("firstname=") + 10;
    body.insert(at, "%FF%FE");
    // Bad text is refused with 4 and the stored name is unchanged.
    EXPECT_EQ(ReturnCode(*Ask(*transport_, ProfileUpdate(body))), kBadInput);
    EXPECT_EQ(ReadUserProfile(*transport_, kAnn)->firstname, profile->firstname);
    // Dates must be exactly YYYY-MM-DD: trailing text or a one-digit month is refused.
    EXPECT_EQ(ReturnCode(*Get(Daily4Path(kAnn, QStringLiteral("2015-02-28xyz")))), kBadInput);
    EXPECT_EQ(ReturnCode(*Get(Daily4Path(kAnn, QStringLiteral("2015-2-28")))), kBadInput);
    EXPECT_EQ(ReturnCode(*Get(Daily4Path(kAnn, QStringLiteral("2015-02-28")))), 0);

    // Day records from 2000-01-01 to tomorrow (the service's today is 2015-07-08).
    const struct {
        int year, month, day;
        int code;
    } days[] = {{1999, 12, 31, kBadInput}, {2000, 1, 1, 0}, {2015, 7, 9, 0}, {2015, 7, 10, kBadInput}};
    for (const auto& d : days) {
        const auto record = EncodeDayRecord(GenerateDay(1, d.year, d.month, d.day));
        const QByteArray hex =
            QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size())).toHex();
        // The encoded day record is sent as hex text inside the import body.
        EXPECT_EQ(PostCode(Import3Path(), Import3Body(kAnn, 10000, 7500, QString::fromLatin1(hex))), d.code) << d.year;
    }
}

TEST(ServiceCommandLine, AnAddressBeyondThisMachineNeedsAllowRemote) {
    QTemporaryDir dir;
    QProcess service;
    // The service program is expected next to the test program.
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/r3lo-service"),
                  {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:8089"), QStringLiteral("--database"),
                   dir.filePath(QStringLiteral("s.db"))});
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitCode(), 2);
    EXPECT_TRUE(service.readAllStandardError().contains("--allow-remote"));
}

}  // namespace
