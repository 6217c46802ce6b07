/*
 * Drives the Settings page (CStatQuery) and its Goals, Personal and Activity dialogs the way a
 * person would, then checks the result twice: at the service through AtService, and in the page's
 * own copy through ProfileRecord. SettingsTest runs against the fixture's reference service.
 * SettingsAnswersTest gets answers from server_, which gives queued answers in order, so each
 * Enqueue must come before the request it answers. A page reads the profile when it is
 * constructed. Dialogs open modally through ui_.onModal, so the handler must be set before the
 * click that opens the dialog. ui_.boxes records every message box shown.
 */
#include "account/Activity.h"
#include "account/CStatQuery.h"
#include "account/Goals.h"
#include "account/Personal.h"
#include "common/TabPage.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/ShellFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// The one account every SettingsTest signs in as and reads back from the service.
const QString kAnn = QStringLiteral("ann@example.com");

// The Settings page and its dialogs against the reference service.
class SettingsTest : public ShellFixture {
protected:
    // Signs in with an empty device id, then gives the service's profile a first name, last name,
    // country and state. A Save with an empty field is refused (see the country case below), so
    // without these the save tests would never reach the service. A fatal failure here skips the
    // test body.
    void SetUp() override {
        ShellFixture::SetUp();
        SignedIn(kAnn, QString());
        auto profile = AtService();  // the account's names, so a Save can go through
        profile.firstname = QStringLiteral("Ann");
        profile.lastname = QStringLiteral("Ng");
        profile.country = QStringLiteral("Taiwan");
        profile.state = QStringLiteral("Taipei");
        ASSERT_EQ(WriteUserProfile(*transport_, TypedProfileBody(profile)), 0);
    }
    // Reads the profile anew on each call, so each comparison sees the service as it stands after
    // the preceding click.
    UserProfile AtService() { return *ReadUserProfile(*transport_, kAnn); }
    // click() runs the button's handler before returning, so everything a click causes can be
    // checked on the next line.
    static void Click(TemplateDialog& window, int id) { window.ControlAs<QAbstractButton>(id)->click(); }
    // The next modal dialogs get `act`, as a person would use them; a
    // dialog `act` does not save is closed.
    template <typename Dialog>
    void OnDialog(std::function<void(Dialog&)> act) {
        // Replaces ui_.onModal, so `act` applies to every modal shown until the handler is set
        // again. The static_cast relies on the next modal really being a Dialog. Rejecting a
        // dialog that is still visible lets its exec return, so a dialog that `act` did not save
        // or close cannot leave the test waiting.
        ui_.onModal = [act](QDialog& dialog) {
            act(static_cast<Dialog&>(dialog));
            if (dialog.isVisible()) dialog.reject();
        };
    }
    // Fetches the stored picture into a buffer of kPictureCapacity bytes and decodes it. A null
    // image means nothing decodable came back, which the first picture check relies on.
    QImage PictureAtService() {
        AnswerBuffer picture(AnswerBuffer::kPictureCapacity);
        transport_->HttpGetBytes(ServiceApi::UserImageOfPath(kAnn), picture);
        return QImage::fromData(picture.bytes);
    }
    // Writes a solid-colour image of the given size into the fixture's dir_ and returns its path,
    // for ui_.files to hand to the page's file chooser. A failed save is reported, but the path is
    // still returned.
    QString SavePicture(const QString& name, int width, int height, QColor colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// Construction alone loads the profile: the page is not refreshing, shows the loaded nickname, and
// has a picture even though the service holds none.
TEST_F(SettingsTest, LoadsTheProfileAndSavesTheNames) {
    CStatQuery page(*app_, nullptr);
    EXPECT_FALSE(page.Refreshes());
    EXPECT_EQ(page.ControlText(CStatQuery::kNickname), QStringLiteral("WALKER"));
    EXPECT_TRUE(page.ProfileLoaded());
    EXPECT_FALSE(page.Picture().isNull());  // no picture at the service: Person.jpg
    EXPECT_FALSE(page.Control(CStatQuery::kInitDb)->isVisibleTo(&page));
    EXPECT_EQ(page.Control(CStatQuery::kSyncTime)->accessibleName(),
              QStringLiteral("Set the device's clock to this computer's time"));

    // The field is cleared first because keyClicks appends. The field turns typed lower case into
    // capitals.
    page.ControlAs<QLineEdit>(CStatQuery::kNickname)->clear();
    QTest::keyClicks(page.Control(CStatQuery::kNickname), QStringLiteral("zoe"));
    EXPECT_EQ(page.ControlText(CStatQuery::kNickname), QStringLiteral("ZOE"));  // capitals as typed

    // Worked cut: 70 'a' become 63 bytes. In the third case the CJK character takes 3 UTF-8 bytes,
    // so 3 + 62 = 65 bytes are cut to 3 + 60 = 63, ending on a whole character.
    const struct {
        QString first;  // typed
        QString sent;   // at the service afterwards
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("   ")},                  // blanks are not empty
        {QString(70, QLatin1Char('a')), QString(63, QLatin1Char('a'))},  // cut at 63 bytes
        {QStringLiteral("李") + QString(62, QLatin1Char('b')), QStringLiteral("李") + QString(60, QLatin1Char('b'))},
        {QStringLiteral("Łukasz"), QStringLiteral("Łukasz")}};  // above U+00FF: UTF-8
    // Boxes are cleared on each round, so exactly one information box is expected per Save. The
    // page's copy must hold the value as sent, cut where needed, not the text that was typed.
    for (const auto& c : cases) {
        ui_.boxes.clear();
        page.SetControlText(CStatQuery::kFirstName, c.first);
        Click(page, CStatQuery::kSave);
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, QStringLiteral("Personal settings saved! "));
        EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Information"));
        EXPECT_EQ(AtService().firstname, c.sent);
        EXPECT_EQ(page.ProfileRecord().firstname, c.sent);
    }
    // The nickname typed earlier travels with every Save of the names.
    EXPECT_EQ(AtService().nickname, QStringLiteral("ZOE"));
    EXPECT_EQ(ui_.waitDepth, 0);

    // With a device attached, Save also writes the nickname into its identity block at offset 64,
    // in 8 bytes: "ZOE" followed by five NULs.
    auto device = Plug();  // the nickname goes into the attached device too
    Click(page, CStatQuery::kSave);
    EXPECT_EQ(device->IdentityBytes().mid(64, 8), QByteArray("ZOE\0\0\0\0\0", 8));

    // One empty field stops the Save before any request is made, so the country written in SetUp
    // remains at the service.
    ui_.boxes.clear();
    page.SetControlText(CStatQuery::kCountry, QString());
    Click(page, CStatQuery::kSave);
    EXPECT_EQ(BoxTexts(),
              std::vector<QString>{QStringLiteral("Please complete all information requested on this form.")});
    EXPECT_EQ(AtService().country, QStringLiteral("Taiwan"));  // never sent
}

// A Save before any picture is chosen uploads nothing, so the page's built-in default image stays
// local.
TEST_F(SettingsTest, TheChosenPictureIsUploadedAtEverySave) {
    CStatQuery page(*app_, nullptr);
    Click(page, CStatQuery::kSave);
    EXPECT_TRUE(PictureAtService().isNull());  // Person.jpg is never uploaded unchosen

    // Only the square 201x201 picture arrives shrunk, to 200x200. The 201x200 and 150x900 pictures
    // arrive at their own sizes.
    const struct {
        int width, height;
        QSize atService;
    } cases[] = {{201, 201, {200, 200}}, {201, 200, {201, 200}}, {150, 900, {150, 900}}};
    // ui_.files supplies the path the chooser returns. The same file name is rewritten each round,
    // and every choice sets PictureChanged before the Save uploads it.
    for (const auto& c : cases) {
        ui_.files = {SavePicture(QStringLiteral("me.png"), c.width, c.height, Qt::red)};
        Click(page, CStatQuery::kChoosePicture);
        EXPECT_TRUE(page.PictureChanged());
        Click(page, CStatQuery::kSave);
        EXPECT_EQ(PictureAtService().size(), c.atService) << c.width << "x" << c.height;
    }
    // Another picture reaches the service; the next Save sends the chosen one again.
    ASSERT_TRUE(IsAccepted(
        Ask(*transport_, ServiceRequest::PostPicture(ServiceApi::UserImagePath(), kAnn, QStringLiteral("Dummy"),
                                                     SavePicture(QStringLiteral("other.png"), 30, 30, Qt::blue)))));
    // The chosen picture stays marked as changed after a Save, so this Save replaces the 30x30
    // picture posted directly with the 150x900 one.
    Click(page, CStatQuery::kSave);
    EXPECT_EQ(PictureAtService().size(), QSize(150, 900));
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("Personal settings saved! "));

    // A page built afresh takes the service's picture and starts unchanged, so its own Save would
    // not upload one.
    CStatQuery reopened(*app_, nullptr);  // the service's picture now
    EXPECT_EQ(reopened.Picture().size(), QSize(150, 900));
    EXPECT_FALSE(reopened.PictureChanged());
}

// The Goals dialog keeps steps at 1 or more and raises a distance of 500 to 1000. Once saved, the
// goals reach both the service and the page's copy, and every later save from either side carries
// the whole record.
TEST_F(SettingsTest, GoalsWithSpinArrowsAndKeys) {
    CStatQuery page(*app_, nullptr);
    // Captures `this` because the lambda reads ui_.boxes. It runs inside the Click below, which
    // opens the dialog.
    OnDialog<Goals>([this](Goals& goals) {
        EXPECT_EQ(goals.windowTitle(), QStringLiteral("My Goals"));
        goals.SetControlText(Goals::kSteps, QStringLiteral("1"));
        QTest::keyClick(goals.Control(Goals::kSteps), Qt::Key_Down);  // never below 1
        EXPECT_EQ(goals.ControlText(Goals::kSteps), QStringLiteral("1"));
        goals.SetControlText(Goals::kSteps, QStringLiteral("9999"));
        // The spin control's two child buttons are its arrows. Treating arrows[0] as "up" relies
        // on the order Qt creates them in. From 9999 one step up gives 10000.
        auto arrows = goals.Control(Goals::kStepsSpin)->findChildren<QAbstractButton*>();
        ASSERT_EQ(arrows.size(), 2);
        arrows[0]->click();  // up
        EXPECT_EQ(goals.ControlText(Goals::kSteps), QStringLiteral("10000"));
        goals.SetControlText(Goals::kDistance, QString());
        // An empty distance makes Save show the completion message. The dialog stays open, so the
        // same dialog can be corrected and saved again.
        goals.ControlAs<QPushButton>(Goals::kSave)->click();
        EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("Please complete all information requested on this form."));
        goals.SetControlText(Goals::kDistance, QStringLiteral("500"));  // raised to 1000
        goals.ControlAs<QPushButton>(Goals::kSave)->click();
    });
    Click(page, CStatQuery::kGoals);
    // The dialog's Save has already written both goals: 10000 steps, and a distance of 1000,
    // raised from the 500 typed.
    EXPECT_EQ(AtService().goalStep, 10000);
    EXPECT_EQ(AtService().goalDistance, 1000);
    EXPECT_EQ(page.ProfileRecord().goalDistance, 1000);

    // The page's next Save carries the new goals; the goals' next save the new names.
    page.SetControlText(CStatQuery::kLastName, QStringLiteral("Lee"));
    // goalStep still 10000 after the page's own Save shows that the page sends its updated copy,
    // not the goals it loaded at construction.
    Click(page, CStatQuery::kSave);
    EXPECT_EQ(AtService().goalStep, 10000);
    OnDialog<Goals>([](Goals& goals) {
        goals.SetControlText(Goals::kSteps, QStringLiteral("12000"));
        goals.ControlAs<QPushButton>(Goals::kSave)->click();
    });
    Click(page, CStatQuery::kGoals);
    EXPECT_EQ(AtService().lastname, QStringLiteral("Lee"));
    EXPECT_EQ(AtService().goalStep, 12000);

    // Closed without Save: nothing anywhere.
    OnDialog<Goals>([](Goals& goals) { goals.SetControlText(Goals::kSteps, QStringLiteral("3000")); });
    // OnDialog rejects the unsaved dialog, and a rejected dialog changes neither the page's copy
    // nor the service.
    Click(page, CStatQuery::kGoals);
    EXPECT_EQ(page.ProfileRecord().goalStep, 12000);
    EXPECT_EQ(AtService().goalStep, 12000);
}

// Values are put straight into the page's copy before the dialog opens, so the dialog is filled
// from that copy. An impossible birthday falls back to today's date, and weight 70.6 shows as
// "71".
TEST_F(SettingsTest, PersonalDetails) {
    CStatQuery page(*app_, nullptr);
    page.ProfileRecord().sex = 1;
    page.ProfileRecord().birthday = QStringLiteral("1980-02-30");  // no such day
    page.ProfileRecord().weight = 70.6f;
    OnDialog<Personal>([](Personal& facts) {
        EXPECT_TRUE(facts.ControlAs<QRadioButton>(Personal::kFemale)->isChecked());
        EXPECT_EQ(facts.ControlAs<QDateEdit>(Personal::kBirthdate)->date(), QDate::currentDate());
        EXPECT_EQ(facts.ControlText(MeasureFields::kWeight), QStringLiteral("71"));
        facts.ControlAs<QPushButton>(Personal::kSave)->click();
    });
    // Saving unchanged values still stores what the dialog shows: 71 kg and today's date in
    // yyyy-MM-dd form.
    Click(page, CStatQuery::kMyFacts);
    EXPECT_EQ(page.ProfileRecord().weight, 71.0f);
    EXPECT_EQ(AtService().weight, 71.0f);
    EXPECT_EQ(AtService().birthday, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // In imperial units 165 lb is converted at 0.45359, giving 74.84 kg in the page's copy. The
    // service receives 75, a whole number.
    OnDialog<Personal>([](Personal& facts) {
        facts.ControlAs<QDateEdit>(Personal::kBirthdate)->setDate(QDate(1980, 5, 17));
        facts.ControlAs<QRadioButton>(MeasureFields::kImperial)->click();
        facts.SetControlText(MeasureFields::kWeight, QStringLiteral("165"));
        facts.ControlAs<QPushButton>(Personal::kSave)->click();
    });
    Click(page, CStatQuery::kMyFacts);
    EXPECT_FLOAT_EQ(page.ProfileRecord().weight, 165 * 0.45359f);  // 74.84 kg
    EXPECT_EQ(AtService().weight, 75.0f);
    EXPECT_EQ(AtService().birthday, QStringLiteral("1980-05-17"));
    // The doubled dash leaves an empty piece, which is skipped, so the year, month and day still
    // line up.
    EXPECT_EQ(BirthdayDate(QStringLiteral("1980--05-17")), QDate(1980, 5, 17));  // empty pieces skipped
}

// An empty string yields 24 flags with only walking (index 0) set. In "1,2,0,,1,1" the empty piece
// is dropped, leaving 1,2,0,1,1, so index 3 reads 1 and index 5, beyond the five values, reads 0.
TEST_F(SettingsTest, PreferredActivities) {
    CStatQuery page(*app_, nullptr);
    EXPECT_EQ(PreferredActivitiesText(PreferredActivities(QString())),
              QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));  // a new account: walking
    const Activity::Flags stored = PreferredActivities(QStringLiteral("1,2,0,,1,1"));
    EXPECT_EQ(stored[1], 2);
    EXPECT_EQ(stored[3], 1);  // the empty piece is skipped
    EXPECT_EQ(stored[5], 0);

    // Seen from the saved string: the click on walking's row leaves index 0 at 1, the two clicks
    // on row 15 cancel out, and the click on row 3 sets it to 1. Clicks select nothing.
    OnDialog<Activity>([](Activity& choice) {
        auto* list = choice.ControlAs<QTableWidget>(Activity::kList);
        EXPECT_EQ(list->rowCount(), 24);
        EXPECT_EQ(list->item(15, 1)->text(), ActivityType::Name(15));
        EXPECT_EQ(choice.CurrentFlags()[0], 1);  // a new account: walking only
        // Clicks as a person makes them: walking's row, running twice, cardio.
        auto click = [list](QPoint at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); };
        click(list->visualItemRect(list->item(0, 1)).center());
        // Each row is scrolled into view before its rectangle is taken, so the click point lies
        // inside the viewport and lands on that row.
        list->scrollToItem(list->item(15, 0));
        click(list->visualItemRect(list->item(15, 2)).center());
        click(list->visualItemRect(list->item(15, 0)).center());
        list->scrollToItem(list->item(3, 0));
        click(list->visualItemRect(list->item(3, 1)).center());
        EXPECT_TRUE(list->selectedItems().isEmpty());
        choice.ControlAs<QPushButton>(Activity::kSave)->click();
    });
    Click(page, CStatQuery::kActivities);
    EXPECT_EQ(AtService().activityArrayData, QStringLiteral("1,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(page.ProfileRecord().activityArrayData, AtService().activityArrayData);

    // The stored "0,2" feeds the dialog. Toggling walking leaves it as stored, and a 2 counts as
    // unmarked, so clicks move it to 0 and then to 1.
    page.ProfileRecord().activityArrayData = QStringLiteral("0,2");
    OnDialog<Activity>([](Activity& choice) {
        choice.Toggle(0);
        EXPECT_EQ(choice.CurrentFlags()[0], 0);  // walking stays as stored
        choice.Toggle(1);
        EXPECT_EQ(choice.CurrentFlags()[1], 0);  // 2 is unmarked; a click makes it 0...
        choice.Toggle(1);
        EXPECT_EQ(choice.CurrentFlags()[1], 1);  // ...and the next one 1
    });
    // OnDialog's reject discards the toggles, so the page keeps "0,2".
    Click(page, CStatQuery::kActivities);  // closed without Save
    EXPECT_EQ(page.ProfileRecord().activityArrayData, QStringLiteral("0,2"));
}

// With no device, Sync time and Reset each end in a cancel message; Reset asks its question before
// looking for a device. With a foreign device, both fail with different texts and nothing is
// written to it. The Init DB button clears the stored account, and Unpair ends the session.
TEST_F(SettingsTest, DeviceAndStoreButtons) {
    Store(kAnn, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    CStatQuery page(*app_, nullptr);
    Click(page, CStatQuery::kSyncTime);
    Click(page, CStatQuery::kReset);  // asked, then no device
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("No R3LO device connected.\n\nSync time canceled!"),
                                                QStringLiteral("Do you want to reset your R3LO Device? "),
                                                QStringLiteral("No R3LO device connected.\n\nReset canceled!")}));
    EXPECT_EQ(ui_.boxes[1].icon, Interaction::Icon::Question);

    // Boxes are cleared so the list below holds only what follows plugging the device in.
    auto device = Plug();
    ui_.boxes.clear();
    Click(page, CStatQuery::kSyncTime);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Time on R3LO Device has been set to local time! ")});
    const auto clock = device->ClockBytes();
    EXPECT_EQ(clock[2], 0x14);  // 14 h, in BCD
    // ui_.answers queues Cancel for the next question, so the first Reset does nothing. The second
    // Reset gets the default answer and resets the device once.
    ui_.answers = {Interaction::Button::Cancel};
    Click(page, CStatQuery::kReset);
    EXPECT_EQ(device->Resets(), 0);
    Click(page, CStatQuery::kReset);
    EXPECT_EQ(device->Resets(), 1);
    // Three boxes: the sync message and the two reset questions. A completed reset adds none.
    EXPECT_EQ(ui_.boxes.size(), 3u);  // the two questions; nothing after a reset

    hid_.Unplug(device);
    // Same device model, another maker's name. Report 0 of it stays unwritten.
    auto stranger = Plug({.manufacturer = QStringLiteral("Other")});
    ui_.boxes.clear();
    Click(page, CStatQuery::kSyncTime);
    Click(page, CStatQuery::kReset);
    EXPECT_EQ(BoxTexts(),
              (std::vector<QString>{QStringLiteral("The R3LO device did not take the time.\n\nSync time failed!"),
                                    QStringLiteral("Do you want to reset your R3LO Device? "),
                                    QStringLiteral("The device did not answer as an R3LO.\n\nReset canceled!")}));
    EXPECT_TRUE(stranger->Written(0).empty());

    // The button is hidden at load (see the first test), so it is shown before the click.
    page.Control(CStatQuery::kInitDb)->show();
    Click(page, CStatQuery::kInitDb);
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("Database reinitialized!"));
    EXPECT_EQ(Stored(StoreKey::UserEmail), QString());

    // The spy must exist before the click, because QSignalSpy counts only later emissions.
    QSignalSpy ended(&page, &TabPage::SessionEnded);
    Click(page, CStatQuery::kUnpair);  // asked, told the service, signed out
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(session_.userEmail.isEmpty());
}

// Answers the reference service never gives.
using SettingsAnswersTest = ScriptedAppFixture;

// Queued answers are used in order. The page's construction takes the profile answer, with numbers
// sent as strings. A refusal shows the service's own message under "Error", and a 502 shows the
// generic "did not answer" text.
TEST_F(SettingsAnswersTest, NothingIsReportedSavedThatWasNot) {
    server_.EnqueueJson(R"({"returnCode":0,"firstname":"Ann","lastname":"Lee","nickname":"ANN","country":"TW",)"
                        R"("state":"TP","weight":"60","goal_step":"8000","goal_distance":"6000"})");
    CStatQuery page(app_, nullptr);  // the picture request gets no answer
    ASSERT_TRUE(page.ProfileLoaded());

    server_.EnqueueJson(R"({"returnCode":4,"message":"The nickname is taken."})");
    page.ControlAs<QPushButton>(CStatQuery::kSave)->click();
    server_.Enqueue(TestServer::Reply{.status = 502});
    page.ControlAs<QPushButton>(CStatQuery::kSave)->click();
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("The nickname is taken."),
                                                QStringLiteral("The R3LO service did not answer.")}));
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));

    // An editor that is refused stays open with what was typed; the page's
    // copy keeps the old goals.
    ui_.boxes.clear();
    // The refusal is queued inside the handler, after the dialog has opened, so it is the answer
    // to Save's request. The dialog stays visible and keeps the typed 12000 until it is rejected.
    ui_.onModal = [this](QDialog& dialog) {
        auto& goals = static_cast<Goals&>(dialog);
        goals.SetControlText(Goals::kSteps, QStringLiteral("12000"));
        server_.EnqueueJson(R"({"returnCode":3,"message":"Goals are locked."})");
        goals.ControlAs<QPushButton>(Goals::kSave)->click();
        EXPECT_TRUE(goals.isVisible());
        EXPECT_EQ(goals.ControlText(Goals::kSteps), QStringLiteral("12000"));
        goals.reject();
    };
    page.ControlAs<QPushButton>(CStatQuery::kGoals)->click();
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Goals are locked.")});
    EXPECT_EQ(page.ProfileRecord().goalStep, 8000);

    // The same for the preferred activities and the personal details.
    for (int button : {CStatQuery::kActivities, CStatQuery::kMyFacts}) {
        ui_.boxes.clear();
        ui_.onModal = [this](QDialog& dialog) {
            server_.Enqueue(TestServer::Reply{.status = 502});
            dialog.findChild<QPushButton*>(QStringLiteral("control1"))->click();
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        };
        page.ControlAs<QPushButton>(button)->click();
        EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("The R3LO service did not answer.")}) << button;
    }
    EXPECT_EQ(page.ProfileRecord().weight, 60.0f);
    EXPECT_EQ(page.ProfileRecord().activityArrayData, QString());
}

// When the profile cannot be read, a Save would send the empty fields, so it sends nothing at all
// and explains why in a single box.
TEST_F(SettingsAnswersTest, NoSaveWithoutTheProfile) {
    server_.Enqueue(TestServer::Reply{.status = 502});
    CStatQuery page(app_, nullptr);
    EXPECT_FALSE(page.ProfileLoaded());
    for (int id : {CStatQuery::kFirstName, CStatQuery::kLastName, CStatQuery::kNickname, CStatQuery::kCountry,
                   CStatQuery::kState})
        page.SetControlText(id, QStringLiteral("x"));
    // Requests are counted before the click, so any request sent by Save would raise the count.
    const auto asked = server_.Requests().size();
    page.ControlAs<QPushButton>(CStatQuery::kSave)->click();
    EXPECT_EQ(server_.Requests().size(), asked);  // nothing that would empty the profile is sent
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_TRUE(ui_.boxes[0].text.startsWith(QStringLiteral("Your profile could not be read")));
}

}  // namespace
