/*
 * Tests the account dialogs and picture steps against the shell fixture. They cover registration
 * checks and unit switching, the form body sent to a scripted test server, and upload copies and
 * their temporary names. They also cover stretched drawing at several device pixel ratios, the
 * agreement pages, password change and reset, and registration started from the login dialog.
 * Message boxes are recorded by the fixture's ui_ rather than shown, so the tests compare their
 * texts and captions in order.
 */
#include "account/Agreement.h"
#include "account/ChangePwd.h"
#include "account/Login.h"
#include "account/Regist.h"
#include "common/PictureSteps.h"
#include "service/ServiceApi.h"
#include "service/UserProfile.h"
#include "support/QtPrinters.h"
#include "support/ShellFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Address of the accounts these tests create.
const QString kNew = QStringLiteral("new@example.com");

// Returns empty bytes when the file cannot be opened, so a missing file makes comparisons fail
// rather than crash.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves a single-colour picture of the given size in the format named by the path's extension. The
// save is checked as an expectation, and the path is returned so the call can be used inline.
QString SavePicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    EXPECT_TRUE(image.save(path));
    return path;
}

class AccountTest : public ShellFixture {
protected:
    // Fills every Regist field. Only the e-mail and the two passwords vary, so each call can trip
    // exactly one check.
    void Fill(Regist& form, const QString& email, const QString& password, const QString& confirm) {
        const std::pair<int, QString> fields[] = {{Regist::kEmail, email},
                                                  {Regist::kPassword, password},
                                                  {Regist::kConfirm, confirm},
                                                  {Regist::kNickname, QStringLiteral("NEWBIE")},
                                                  {Regist::kFirstName, QStringLiteral("Nora")},
                                                  {Regist::kLastName, QStringLiteral("Ng")},
                                                  {Regist::kCountry, QStringLiteral("Taiwan")},
                                                  {Regist::kState, QStringLiteral("Taipei")}};
        for (const auto& [id, text] : fields) form.SetControlText(id, text);
    }
    // Clicks through the widget so the dialog's own command wiring runs, as it would for a user.
    void Click(TemplateDialog& dialog, int id) { dialog.ControlAs<QAbstractButton>(id)->click(); }
    std::vector<QString> Texts() const { return BoxTexts(); }
};

TEST_F(AccountTest, RegistrationChecksInOrder) {
    Regist form(*app_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Personal Information"));
    EXPECT_EQ(form.Control(Regist::kChoose)->accessibleName(), QStringLiteral("Choose a picture"));
    EXPECT_EQ(form.Control(Regist::kEmail)->accessibleName(), QStringLiteral("Email"));
    // The first click with every field empty gives the completeness message. A five-character
    // password then gives the length message. A confirmation that differs only in case gives the
    // confirmation message, so the confirmation comparison is case-sensitive.
    Click(form, Regist::kCreate);
    Fill(form, kNew, QStringLiteral("abcde"), QStringLiteral("abcde"));
    Click(form, Regist::kCreate);
    Fill(form, kNew, QStringLiteral("abcdef"), QStringLiteral("ABCDEF"));
    Click(form, Regist::kCreate);
    EXPECT_EQ(Texts(), (std::vector<QString>{QStringLiteral("Please complete all information requested on this form."),
                                             QStringLiteral("The password is at least six characters long. "),
                                             QStringLiteral("Please confirm your password. ")}));
    // All three refusals keep the form open and leave no wait cursor active.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(ui_.waitDepth, 0);

    // The signal is emitted by hand so the form's upper-casing runs as it would for typed text.
    auto* nickname = form.ControlAs<QLineEdit>(Regist::kNickname);
    nickname->clear();
    nickname->setFocus();
    nickname->insert(QStringLiteral("walker"));
    emit nickname->textEdited(nickname->text());
    EXPECT_EQ(nickname->text(), QStringLiteral("WALKER"));
}

TEST_F(AccountTest, UnitSwitch) {
    Regist form(*app_);
    auto values = [&] {
        return QStringList{form.ControlText(Regist::kWeight), form.ControlText(Regist::kHeight),
                           form.ControlText(Regist::kLength)}
            .join(' ');
    };
    // Starting from the metric defaults 80, 180 and 71, imperial shows 176, 71 and 28 (80 kg ≈
    // 176.4 lb, 180 cm ≈ 70.9 in, 71 cm ≈ 28 in).
    Click(form, Regist::kImperial);
    EXPECT_EQ(values(), QStringLiteral("176 71 28"));
    EXPECT_EQ(form.ControlText(Regist::kWeightUnit), QStringLiteral("lb"));
    Click(form, Regist::kImperial);  // already imperial: nothing
    EXPECT_EQ(values(), QStringLiteral("176 71 28"));
    // Back to metric restores the defaults: 176 lb ≈ 79.8 → 80, 71 in ≈ 180.3 → 180, 28 in ≈ 71.1
    // → 71.
    Click(form, Regist::kMetric);
    EXPECT_EQ(values(), QStringLiteral("80 180 71"));
    // An empty weight switched to imperial comes out as "1".
    form.SetControlText(Regist::kWeight, QString());
    Click(form, Regist::kImperial);
    EXPECT_EQ(form.ControlText(Regist::kWeight), QStringLiteral("1"));
}

TEST_F(AccountTest, ImperialBodyAndRefusalKeepingTheForm) {
    TestServer server;
    // The scripted answer has a non-zero returnCode, which the form treats as a refusal.
    server.EnqueueJson(R"({"returnCode":3,"message":"exists"})");
    HttpTransport transport(server.Host());
    // Same fixture members, but with the test server's transport, so only this form talks to that
    // server.
    AppContext app{session_, databasePath_, transport, hid_, ui_, clock_, hid_.Notifier()};
    Regist form(app);
    Fill(form, QStringLiteral("a&b@example.com"), QStringLiteral("secret1"), QStringLiteral("secret1"));
    Click(form, Regist::kImperial);
    form.SetControlText(Regist::kWeight, QStringLiteral("150"));
    form.SetControlText(Regist::kHeight, QStringLiteral("70"));
    form.SetControlText(Regist::kLength, QStringLiteral("30"));
    Click(form, Regist::kCreate);
    const std::string body = server.LastRequest().body;
    // The "&" and "@" of the e-mail are percent-escaped in the form body, and the fields appear in
    // form order.
    EXPECT_NE(body.find("email=a%26b%40example.com&password=secret1&nickname=NEWBIE"), std::string::npos) << body;
    EXPECT_NE(body.find("&mobile=&country=Taiwan"), std::string::npos) << body;
    // Imperial entries are sent in metric: 150 lb ≈ 68 kg, 70 in ≈ 178 cm, 30 in = 76.2 cm → 76.
    EXPECT_NE(body.find("&weight=68&height=178&length=76"), std::string::npos) << body;
    EXPECT_EQ(Texts(), (std::vector<QString>{QStringLiteral("Failed to create account. ")}));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // After the refusal the form keeps what was typed, including the imperial values.
    EXPECT_EQ(form.ControlText(Regist::kEmail), QStringLiteral("a&b@example.com"));
    EXPECT_EQ(form.ControlText(Regist::kWeight), QStringLiteral("150"));
    // Exactly one request: the picture upload only follows an account that was created.
    EXPECT_EQ(server.Requests().size(), 1u);  // no picture for an account that was not made
}

// A 1000×800 picture is uploaded as a 200×200 copy. The temporary "me__S_tmp__.jpg" is gone
// afterwards, the original's bytes are unchanged, and the new account can log in.
TEST_F(AccountTest, LargePictureSentAsASmallCopyThatIsThenGone) {
    const QString big = SavePicture(dir_.filePath(QStringLiteral("me.jpg")), 1000, 800);
    const QByteArray original = FileBytes(big);
    ui_.files = {big};
    Regist form(*app_);
    Click(form, Regist::kChoose);
    EXPECT_EQ(form.PicturePath(), big);
    Fill(form, kNew, QStringLiteral("secret1"), QStringLiteral("secret1"));
    Click(form, Regist::kCreate);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(ui_.boxes.empty());

    // The picture is fetched back through the user image path to check the size the service
    // received.
    AnswerBuffer picture(AnswerBuffer::kPictureCapacity);
    ASSERT_GT(transport_->HttpGetBytes(ServiceApi::UserImageOfPath(kNew), picture), 0u);
    EXPECT_EQ(QImage::fromData(picture.bytes).size(), QSize(200, 200));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("me__S_tmp__.jpg"))));
    EXPECT_EQ(FileBytes(big), original);
    EXPECT_EQ(LogInCode(kNew), 0);
}

// A 1000×150 picture is prepared as itself, with no temporary copy. The default picture is already
// 200×200 and is sent byte for byte without being modified.
TEST_F(AccountTest, NarrowPictureAndTheDefaultOneAreSentUnchanged) {
    const QString narrow = SavePicture(dir_.filePath(QStringLiteral("wide.png")), 1000, 150);
    UploadPicture prepared = PrepareUploadPicture(narrow);
    EXPECT_EQ(prepared.path, narrow);
    EXPECT_FALSE(prepared.temporary);

    const QString person = DefaultPicturePath();
    ASSERT_TRUE(QFile::exists(person)) << person.toStdString();
    const QByteArray before = FileBytes(person);
    EXPECT_EQ(QImage(person).size(), QSize(200, 200));
    Regist form(*app_);
    Fill(form, kNew, QStringLiteral("secret1"), QStringLiteral("secret1"));
    Click(form, Regist::kCreate);
    AnswerBuffer picture(AnswerBuffer::kPictureCapacity);
    transport_->HttpGetBytes(ServiceApi::UserImageOfPath(kNew), picture);
    EXPECT_EQ(picture.bytes, before);  // "Person.jpg" as it is, and untouched
    EXPECT_EQ(FileBytes(person), before);
}

// With the first temporary name already taken, the copy gets the numbered name "me__S_tmp__1.png"
// and the existing file keeps its bytes.
TEST_F(AccountTest, TemporaryNameNeverReplacesAFile) {
    const QString big = SavePicture(dir_.filePath(QStringLiteral("me.png")), 400, 300);
    QFile taken(dir_.filePath(QStringLiteral("me__S_tmp__.png")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("somebody's file");
    taken.close();
    const UploadPicture prepared = PrepareUploadPicture(big);
    EXPECT_TRUE(prepared.temporary);
    EXPECT_EQ(prepared.path, dir_.filePath(QStringLiteral("me__S_tmp__1.png")));
    EXPECT_EQ(QImage(prepared.path).size(), QSize(200, 200));
    EXPECT_EQ(FileBytes(taken.fileName()), QByteArray("somebody's file"));

    // A picture whose extension names no encoder (Qt reads GIF but cannot
    // write it): no copy, and the reason.
    const QString gif = dir_.filePath(QStringLiteral("anim.gif"));
    ASSERT_TRUE(QFile::copy(big, gif));
    const UploadPicture noEncoder = PrepareUploadPicture(gif);
    EXPECT_FALSE(noEncoder.error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("anim__S_tmp__.gif"))));
}

// The chooser is given two files in turn: a text file named .jpg, then a real picture that is
// deleted after being chosen.
TEST_F(AccountTest, PictureProblemsNeverHideTheNewAccount) {
    QFile text(dir_.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const QString gone = SavePicture(dir_.filePath(QStringLiteral("gone.png")), 300, 300);
    ui_.files = {text.fileName(), gone};
    Regist form(*app_);
    Click(form, Regist::kChoose);  // not a picture: refused, the default stays
    EXPECT_EQ(Texts(), (std::vector<QString>{QStringLiteral("Image file type not supported!")}));
    EXPECT_NE(form.PicturePath(), text.fileName());
    Click(form, Regist::kChoose);
    ASSERT_TRUE(QFile::remove(gone));  // the file goes away before the upload
    Fill(form, kNew, QStringLiteral("secret1"), QStringLiteral("secret1"));
    Click(form, Regist::kCreate);
    EXPECT_EQ(form.result(), QDialog::Accepted);  // the account exists: the dialog closes
    // Two boxes: the refused file type from the first choice, then the warning about the picture.
    // The account itself is not refused.
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(ui_.boxes[1].text.startsWith(QStringLiteral("Your account has been created")));
    EXPECT_EQ(LogInCode(kNew), 0);
}

// A 7×5 picture is drawn into a 20×12 frame at ratios 1, 1.25 and 2 and compared with one fast
// scale to the frame's device size. At 1.25, for example, the frame covers 25×15 device pixels
// starting at (5,5).
TEST(DrawStretched, OnceAtTheDevicePixels) {
    // 7 x 5 pixels, each its own colour.
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgb(30 * x, 50 * y, 10 * (x + y)));
    const QRect frame(4, 4, 20, 12);
    for (qreal ratio : {1.0, 1.25, 2.0}) {
        // The logical 40×24 target holds the frame, which spans 4 to 24 across and 4 to 16 down,
        // at every ratio.
        QImage target((QSizeF(40, 24) * ratio).toSize(), QImage::Format_RGB32);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::white);
        QPainter painter(&target);
        DrawStretched(painter, frame, picture);
        painter.end();
        // Whole source pixels over the frame's device pixels, never a blend
        // or a pixel stretched twice.
        const QImage once =
            picture.scaled((QSizeF(frame.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QPoint origin = (QPointF(frame.topLeft()) * ratio).toPoint();
        int differing = 0;
        for (int y = 0; y < once.height(); ++y)
            for (int x = 0; x < once.width(); ++x) differing += target.pixel(origin + QPoint(x, y)) != once.pixel(x, y);
        EXPECT_EQ(differing, 0) << ratio;
    }
}

// The agreement opens on page 1 of 8. Previous on the first page stays there, and ten Nexts stop
// at page 8.
TEST_F(AccountTest, AgreementPages) {
    Agreement agreement(ui_);
    EXPECT_EQ(agreement.ControlText(Agreement::kCounter), QStringLiteral("1/8"));
    Click(agreement, Agreement::kPrevious);
    EXPECT_EQ(agreement.Page(), 1);
    for (int i = 0; i < 10; ++i) Click(agreement, Agreement::kNext);
    EXPECT_EQ(agreement.ControlText(Agreement::kCounter), QStringLiteral("8/8"));
    // The grab checks that the page control paints its own white ground near its top edge.
    const QImage shown = agreement.grab().toImage();
    const QRect frame = agreement.Control(Agreement::kPage)->geometry();
    EXPECT_EQ(shown.pixelColor(frame.center().x(), frame.top() + 5), QColor(Qt::white));  // the page, not the dialog
    Click(agreement, Agreement::kAgree);
    EXPECT_EQ(agreement.result(), QDialog::Accepted);

    // A second agreement that is rejected directly ends as Rejected.
    Agreement other(ui_);
    other.reject();  // Escape and the close box
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(AccountTest, ChangePasswordOutcomes) {
    SignedIn(QStringLiteral("ann@example.com"), QString());
    // Each case builds a fresh dialog, so typed text is not shared between cases, and returns the
    // text of the last box shown.
    auto submit = [&](const char* current, const char* next, const char* confirm) {
        ChangePwd dialog(*app_);
        EXPECT_TRUE(dialog.ControlAs<QLineEdit>(ChangePwd::kEmail)->isReadOnly());
        EXPECT_EQ(dialog.ControlText(ChangePwd::kEmail), QStringLiteral("ann@example.com"));
        // The e-mail field looks read-only: its ground is the dialog's, not
        // the white of the fields that take typing.
        const QImage email = dialog.Control(ChangePwd::kEmail)->grab().toImage();
        const QImage typed = dialog.Control(ChangePwd::kCurrent)->grab().toImage();
        // A point near the right edge of the narrower field, halfway down, lies inside both grabs.
        const QPoint inside(std::min(email.width(), typed.width()) - 4, email.height() / 2);
        EXPECT_EQ(email.pixelColor(inside), dialog.palette().color(QPalette::Window));
        EXPECT_NE(email.pixelColor(inside), typed.pixelColor(inside));
        dialog.SetControlText(ChangePwd::kCurrent, QLatin1String(current));
        dialog.SetControlText(ChangePwd::kNew, QLatin1String(next));
        dialog.SetControlText(ChangePwd::kConfirm, QLatin1String(confirm));
        Click(dialog, ChangePwd::kSubmit);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);  // closes in every case
        return ui_.boxes.back().text;
    };
    // Each of the first three cases breaks one rule: a confirmation differing in case, a wrong
    // current password, or a short new password. The last case succeeds, after which LogInCode
    // with "better1" returns 0.
    EXPECT_EQ(submit("secret1", "better1", "Better1"), QStringLiteral("Please confirm your password. "));
    EXPECT_EQ(submit("wrong", "better1", "better1"), QStringLiteral("Wrong e-mail or password."));
    EXPECT_EQ(submit("secret1", "short", "short"),
              QStringLiteral("The new password must have at least six characters."));
    EXPECT_EQ(submit("secret1", "better1", "better1"), QStringLiteral("You have successfully set a new password! "));
    EXPECT_EQ(ui_.boxes.back().caption, QStringLiteral("Information"));
    EXPECT_EQ(LogInCode(QStringLiteral("ann@example.com"), QStringLiteral("better1")), 0);

    // A second server scripts a returnCode 1 answer and then an HTTP 500, so two empty submissions
    // show the service's length refusal and then the network failure text.
    TestServer server;
    server.EnqueueJson(R"({"returnCode":1})");
    server.Enqueue(TestServer::Reply{.status = 500});
    HttpTransport transport(server.Host());
    AppContext app{session_, databasePath_, transport, hid_, ui_, clock_, hid_.Notifier()};
    for (const char* expected :
         {"Password must be 6 characters or longer.", "Password change failed due to network failure."}) {
        ChangePwd dialog(app);
        Click(dialog, ChangePwd::kSubmit);
        EXPECT_EQ(ui_.boxes.back().text, QLatin1String(expected));
    }
}

TEST_F(AccountTest, ResetPassword) {
    SignedIn(QStringLiteral("ann@example.com"), QString());
    Login login(*app_);
    // An empty e-mail gives the enter-e-mail box. The scripted answers then cancel the first
    // confirmation, so nothing is sent, and accept the second, after which the reset appears in
    // the log.
    Click(login, Login::kResetPassword);  // empty e-mail
    login.SetControlText(Login::kEmail, QStringLiteral("ann@example.com"));
    ui_.answers = {Interaction::Button::Cancel, Interaction::Button::Ok};
    Click(login, Login::kResetPassword);  // cancelled: nothing sent
    EXPECT_EQ(Log().find("password reset"), std::string::npos);
    Click(login, Login::kResetPassword);
    // Three boxes: the empty-e-mail message and two confirmation prompts. boxes[1] is the OkCancel
    // prompt that the Cancel answered.
    ASSERT_EQ(ui_.boxes.size(), 3u);
    EXPECT_EQ(ui_.boxes[0].text, QStringLiteral("Please enter your email!"));
    EXPECT_EQ(ui_.boxes[1].buttons, Interaction::Buttons::OkCancel);
    EXPECT_TRUE(ui_.boxes[1].text.startsWith(QStringLiteral("A password reset email has been sent!")));
    EXPECT_NE(Log().find("password reset for ann@example.com"), std::string::npos);
    EXPECT_NE(login.result(), QDialog::Accepted);  // the dialog stays
}

TEST_F(AccountTest, RegisterFromTheLoginDialogThenLogIn) {
    // onModal stands in for the user in each modal dialog that Login opens: the agreement is paged
    // and agreed, the registration form is filled and created, and anything else is rejected.
    ui_.onModal = [this](QDialog& dialog) {
        if (auto* agreement = qobject_cast<Agreement*>(&dialog)) {
            Click(*agreement, Agreement::kNext);
            Click(*agreement, Agreement::kAgree);
        } else if (auto* form = qobject_cast<Regist*>(&dialog)) {
            Fill(*form, kNew, QStringLiteral("secret1"), QStringLiteral("secret1"));
            Click(*form, Regist::kCreate);
        } else {
            dialog.reject();
        }
    };
    Login login(*app_);
    Click(login, Login::kRegister);
    // Only the success box is recorded; the registration itself showed none.
    EXPECT_EQ(Texts(), (std::vector<QString>{QStringLiteral(
                           "You may login with your new account now.\n\nIf you have a R3LO device, connect it to USB "
                           "port before loging in. ")}));
    login.SetControlText(Login::kEmail, kNew);
    login.SetControlText(Login::kPassword, QStringLiteral("secret1"));
    Click(login, Login::kLogin);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    // The nickname was typed as "NEWBIE" and is read back from the service unchanged.
    EXPECT_EQ(ReadUserProfile(*transport_, kNew)->nickname, QStringLiteral("NEWBIE"));

    ui_.boxes.clear();
    // Rejecting every modal stops at the agreement, so no form opens and no box is shown.
    ui_.onModal = [](QDialog& dialog) { dialog.reject(); };  // the agreement cancelled: no form
    Login again(*app_);
    Click(again, Login::kRegister);
    EXPECT_TRUE(ui_.boxes.empty());
}

}  // namespace
