/*
 * Tests the application shell: silent sign-in at start; the Login dialog, which may bind an
 * attached device to the account; and the main window. For the main window it checks the first
 * upload after painting, uploads after unplug and replug, keyboard handling, tab timers, and
 * logout. Most tests use ShellFixture's reference service, virtual HID devices (Plug, hid_),
 * recorded message boxes (ui_) and the key store (Store/Stored). Some build their own AppContext
 * around a scripted TestServer so a chosen sequence of answers comes back. Login work, including
 * device binding and its boxes, runs inside the click on Login.
 */
#include "account/Login.h"
#include "app/ActiTabCtrl.h"
#include "app/CActiData.h"
#include "app/CWalkoraApp.h"
#include "app/CWalkoraDlg.h"
#include "common/TabPage.h"
#include "reports/DailyReport.h"
#include "service/ServiceApi.h"
#include "service/UserProfile.h"
#include "support/QtPrinters.h"
#include "support/ShellFixture.h"
#include "support/StoreFaults.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

namespace {

// The account most ShellTests sign in as.
const QString kAnn = QStringLiteral("ann@example.com");

class ShellTest : public ShellFixture {
protected:
    // Counts the days in one month's stepsdetail list that have more than zero steps, as a measure
    // of how many days an upload delivered. For example, a device created with five days of data
    // gives 5 after its upload.
    int DaysAtService(const QString& email) {
        const auto month = Get(ServiceApi::Monthly3Path(email, QStringLiteral("2015-07-01")));
        int days = 0;
        for (const auto& steps : (*month)["stepsdetail"]) days += steps.asInt() > 0 ? 1 : 0;
        return days;
    }
    // Unplugs the device (an upload is owed again) and plugs it back in.
    void Replug(const CWalkoraDlg& window, const std::shared_ptr<VirtualR3lo>& device) {
        hid_.Unplug(device);
        Deliver();
        EXPECT_TRUE(window.SyncPending());
        hid_.Plug(device);
        Deliver();
    }
    // Opens the main window as the program does and waits for the first
    // pairing check and upload, which start once the window is painted.
    static void Open(CWalkoraDlg& window) {
        QSignalSpy ended(&window, &CWalkoraDlg::UploadEnded);
        window.OnInitDialog();
        window.show();
        ASSERT_TRUE(ended.wait(10000));
    }
    // Types into the Login dialog and presses "Login", as a person would.
    void TypeAndLogIn(Login& login, const QString& email, const QString& password) {
        login.ControlAs<QLineEdit>(Login::kEmail)->setText(email);
        login.ControlAs<QLineEdit>(Login::kPassword)->setText(password);
        login.ControlAs<QPushButton>(Login::kLogin)->click();
    }
};

// Needs both keys stored. An email with an empty device id is not enough. With both stored, any
// attached device must carry the stored id; with none attached, the sign-in succeeds and sets the
// session email.
TEST_F(ShellTest, SilentSignIn) {
    CWalkoraApp start(*app_);
    EXPECT_FALSE(start.SignsInSilently());  // nothing stored

    Store(kAnn, QString());
    EXPECT_FALSE(start.SignsInSilently());  // an account without a device logs in each time

    Store(kAnn, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_TRUE(start.SignsInSilently());  // no device attached
    EXPECT_EQ(session_.userEmail, kAnn);

    auto other = Plug();
    EXPECT_FALSE(start.SignsInSilently());  // somebody else's device
    Store(kAnn, QString::fromLatin1(other->Config().deviceId));
    EXPECT_TRUE(start.SignsInSilently());  // the paired one
}

// A rejected Login is the only modal shown: InitInstance returns without opening anything further.
TEST_F(ShellTest, LoginClosedEndsWithoutMainWindow) {
    int modals = 0;
    ui_.onModal = [&](QDialog& dialog) {
        ++modals;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("R3LO Login"));
        dialog.reject();
    };
    CWalkoraApp(*app_).InitInstance();
    EXPECT_EQ(modals, 1);
}

// With a paired device attached, opening the window uploads its five days without any box. A
// further device-change notification sends nothing while the same device stays. An unplug and
// replug uploads again and reloads only the pages that fetch data.
TEST_F(ShellTest, PairedDeviceUploadsOnceWhenTheWindowOpens) {
    auto device = Plug({.seed = 4, .days = 5});
    SignedIn(kAnn, QString::fromLatin1(device->Config().deviceId));
    ASSERT_TRUE(CWalkoraApp(*app_).SignsInSilently());

    CWalkoraDlg window(*app_);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("R3LO v1.03"));
    Open(window);
    // The program's own icon, big and small.
    EXPECT_FALSE(window.windowIcon().isNull());
    for (int side : {16, 32, 48})
        EXPECT_EQ(window.windowIcon().pixmap(side, side).toImage().pixelColor(side / 2, 2), QColor(0x00, 0x93, 0x3B))
            << side;
    EXPECT_TRUE(window.DevicePresent());
    EXPECT_FALSE(window.SyncPending());
    EXPECT_EQ(DaysAtService(kAnn), 5);
    ASSERT_NE(window.Container(), nullptr);
    EXPECT_TRUE(ui_.boxes.empty());

    // Further notifications while the device stays: nothing more.
    const auto requests = device->Written(0).size();
    window.OnDeviceChange();
    EXPECT_EQ(device->Written(0).size(), requests);

    // Unplugged and plugged again: a new upload, and the pages reload.
    const ActiTabCtrl& tabs = window.Container()->Tabs();
    // One spy per page, all created before the replug, so each count covers only that replug.
    std::vector<std::unique_ptr<QSignalSpy>> reloads;
    for (int page = 0; page < ActiTabCtrl::kPages; ++page)
        reloads.push_back(std::make_unique<QSignalSpy>(tabs.PageAt(page), &TabPage::Reloaded));
    Replug(window, device);
    EXPECT_FALSE(window.SyncPending());
    for (int page = 0; page < ActiTabCtrl::kPages; ++page) {
        const bool fetches =
            page == ActiTabCtrl::kDaily || page == ActiTabCtrl::kWeekly || page == ActiTabCtrl::kInsights;
        EXPECT_EQ(reloads[static_cast<std::size_t>(page)]->count(), fetches ? 1 : 0) << page;
    }
}

// Escape is pressed on the tab strip, on a button, and on each page in turn, and hides none of
// them. Enter presses the push button that has focus; with focus elsewhere it accepts the main
// window.
TEST_F(ShellTest, EscapeAndEnterNeverHideAPageOrTheTabs) {
    SignedIn(kAnn, QString());
    CWalkoraDlg window(*app_);
    window.OnInitDialog();
    window.show();
    const ActiTabCtrl& tabs = window.Container()->Tabs();
    auto* daily = static_cast<DailyReport*>(tabs.PageAt(ActiTabCtrl::kDaily));
    auto* previous = daily->ControlAs<QPushButton>(DatedPage::kPrevious);

    QTest::keyClick(tabs.Tabs(), Qt::Key_Escape);
    QTest::keyClick(previous, Qt::Key_Escape);
    EXPECT_FALSE(window.Container()->isHidden());
    EXPECT_FALSE(daily->isHidden());
    EXPECT_TRUE(window.isVisible());
    for (int i = 0; i < ActiTabCtrl::kPages; ++i) {  // and on each page
        tabs.Tabs()->setCurrentIndex(i);
        QTest::keyClick(tabs.PageAt(i), Qt::Key_Escape);
        EXPECT_TRUE(tabs.PageAt(i)->isVisible()) << i;
    }
    tabs.Tabs()->setCurrentIndex(ActiTabCtrl::kDaily);

    // Enter presses the focused push button...
    const std::time_t shown = daily->Date();
    previous->setFocus();
    QTest::keyClick(previous, Qt::Key_Return);
    // Enter on the focused "previous" button moves the shown date back by one kDay.
    EXPECT_EQ(daily->Date(), shown - DailyReport::kDay);
    EXPECT_FALSE(daily->isHidden());
    EXPECT_TRUE(window.isVisible());

    // ...and anywhere else it is the main window's OK, which ends the program.
    tabs.Tabs()->setFocus();
    QTest::keyClick(tabs.Tabs(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Each step starts where the previous one ended. Daily → Weekly → Activities → Weekly → Daily, and
// then Ctrl+PageUp from Daily wraps round to Settings, the last tab.
TEST_F(ShellTest, CtrlTabAndCtrlPageKeysSwitchTabs) {
    SignedIn(kAnn, QString());
    CWalkoraDlg window(*app_);
    window.OnInitDialog();
    window.show();
    ActiTabCtrl& tabs = window.Container()->Tabs();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int shown;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, ActiTabCtrl::kWeekly},
        {Qt::Key_PageDown, Qt::ControlModifier, ActiTabCtrl::kActivities},
        {Qt::Key_PageUp, Qt::ControlModifier, ActiTabCtrl::kWeekly},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, ActiTabCtrl::kDaily},
        {Qt::Key_PageUp, Qt::ControlModifier, ActiTabCtrl::kSettings},  // round the end
    };
    for (const auto& s : steps) {
        QTest::keyClick(tabs.Tabs(), s.key, s.modifiers);
        EXPECT_EQ(tabs.Current(), s.shown) << s.key;
        EXPECT_EQ(tabs.Tabs()->currentIndex(), s.shown);
        EXPECT_FALSE(tabs.PageAt(s.shown)->isHidden());
    }
    // A page that was shown and then hidden keeps no refresh timer. Ctrl+Tab from Settings wraps
    // to Daily, which gets the same 10 ms timer a click on its tab gives.
    EXPECT_FALSE(tabs.PageAt(ActiTabCtrl::kWeekly)->HasTimer(TabPage::kRefreshTimer));  // hidden: stopped
    QTest::keyClick(tabs.Tabs(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.PageAt(ActiTabCtrl::kDaily)->TimerPeriod(TabPage::kRefreshTimer), 10);  // shown: as a click
}

// The stored device id differs from the attached device's. Opening the window reports this once,
// uploads nothing and leaves the upload owed. Storing the matching id and replugging then delivers
// all three days without another box.
TEST_F(ShellTest, UnpairedDeviceIsReportedAndFailedUploadsRetried) {
    SignedIn(kAnn, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    auto device = Plug({.days = 3});
    CWalkoraDlg window(*app_);
    Open(window);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, QStringLiteral("The R3lo device connected\nis not paired with current user account!"));
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(window.SyncPending());
    ASSERT_NE(window.Container(), nullptr);
    EXPECT_EQ(DaysAtService(kAnn), 0);

    // Paired meanwhile: the next device change uploads what is owed.
    Store(kAnn, QString::fromLatin1(device->Config().deviceId));
    Replug(window, device);
    EXPECT_FALSE(window.SyncPending());
    EXPECT_EQ(DaysAtService(kAnn), 3);
    EXPECT_EQ(ui_.boxes.size(), 1u);
}

// The service is stopped before the window opens. The failed first upload is reported once, the
// tab container is still built, and the upload stays owed.
TEST_F(ShellTest, ServiceErrorDuringFirstUploadIsShownAndTheWindowStillBuilt) {
    auto device = Plug({.days = 3});
    SignedIn(kAnn, QString::fromLatin1(device->Config().deviceId));
    service_->Stop();  // the service goes away
    CWalkoraDlg window(*app_);
    Open(window);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(ui_.boxes[0].text.contains(QStringLiteral("could not be reached")));
    EXPECT_NE(window.Container(), nullptr);
    EXPECT_TRUE(window.SyncPending());
}

// Emptying both keys makes this a first login. A refused password and an unreachable service each
// show one box, leave the dialog unaccepted with what was typed, and store no email.
TEST_F(ShellTest, LoginRefusedOrUnanswered) {
    SignedIn(kAnn, QString());
    Store(QString(), QString());
    Login login(*app_);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("R3LO Login"));
    EXPECT_EQ(login.ControlText(Login::kNote3), QStringLiteral("The password is at least six characters long."));
    EXPECT_TRUE(login.ControlAs<QPushButton>(Login::kLogin)->isDefault());

    TypeAndLogIn(login, kAnn, QStringLiteral("wrong"));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, QStringLiteral("Wrong e-mail or password."));
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(login.ControlText(Login::kEmail), kAnn);  // the typed values stay
    EXPECT_EQ(login.ControlText(Login::kPassword), QStringLiteral("wrong"));

    EXPECT_EQ(Stored(StoreKey::UserEmail), QString());

    service_->Stop();
    TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_TRUE(ui_.boxes[1].text.contains(QStringLiteral("could not be reached")));
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(StoreKey::UserEmail), QString());
}

// A separate TestServer answers the first login with status 500 and the second with a body that is
// not JSON. The AppContext reuses the fixture's other parts with this server's transport. Both
// attempts end with the same message and store nothing.
TEST_F(ShellTest, LoginWithoutAUsableAnswer) {
    TestServer broken;
    broken.Enqueue(TestServer::Reply{.status = 500});
    broken.EnqueueJson("<html>gateway</html>");
    HttpTransport transport(broken.Host());
    AppContext app{session_, databasePath_, transport, hid_, ui_, clock_, hid_.Notifier()};
    Login login(app);
    for (int i = 0; i < 2; ++i) TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    EXPECT_EQ(BoxTexts(), (std::vector<QString>(2, QStringLiteral("Incorrect email account! "))));
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(StoreKey::UserEmail), QString());
}

// With no device attached, the login prompts for one, then signs in as a guest. The email is
// stored, and the device key stays empty.
TEST_F(ShellTest, GuestWhenNoDeviceComes) {
    SignedIn(kAnn, QString());
    Store(QString(), QString());
    Login login(*app_);
    TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    EXPECT_EQ(BoxTexts(),
              (std::vector<QString>{QStringLiteral("If you have a R3LO device,\nconnect it to USB port now."),
                                    QStringLiteral("No R3LO device found.\n\nYou login as a guest.")}));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(StoreKey::UserEmail), kAnn);
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString());
}

// onBox plugs the device in while the first box is open, the way a person would before closing it.
// The second box names the device by its id from the ninth character on. The id is stored, the
// profile is saved again with it, and the nickname is written at offset 64.
TEST_F(ShellTest, DevicePluggedWhileAskedIsBound) {
    SignedIn(kAnn, QString());
    std::shared_ptr<VirtualR3lo> device;
    ui_.onBox = [&](const Interaction::Box&) {
        if (!device) device = Plug();  // the person plugs it in, then closes the box
    };
    Login login(*app_);
    TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    const QString id = QString::fromLatin1(device->Config().deviceId);
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].text,
              QStringLiteral("R3LO device (R-%1) found!\n\nWill be bound to your user account.").arg(id.mid(8)));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), id);
    EXPECT_EQ(ReadUserProfile(*transport_, kAnn)->mac, id);                      // the profile re-saved with the device
    EXPECT_EQ(device->IdentityBytes().mid(64, 8), QByteArray("WALKER\0\0", 8));  // the nickname written
    // The device is registered: another account cannot take it.
    ASSERT_EQ(PostCode(ServiceApi::CreatePath(), ServiceApi::CreateBody({.email = QStringLiteral("bob@example.com"),
                                                                         .password = QStringLiteral("secret1"),
                                                                         .weight = 70,
                                                                         .height = 170,
                                                                         .length = 80})),
              0);
    // Bob's account exists now, but registering Ann's already bound device for him returns code 7.
    AnswerBuffer answer;
    const auto n = transport_->HttpPostBytes(
        ServiceApi::R3loRegPath(), ServiceApi::R3loRegBody(QStringLiteral("bob@example.com"), id, QStringLiteral("x")),
        answer);
    EXPECT_EQ(ReturnCode(*ParseAnswer(n, answer)), 7);
}

// The profile already names a device, so login stores that device's id, shows no box, and writes
// nothing to the different device that is attached.
TEST_F(ShellTest, AccountWithADeviceNeverTouchesTheAttachedOne) {
    SignedIn(kAnn, QString());
    auto owned = std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.serial = "OWN"});
    auto profile = *ReadUserProfile(*transport_, kAnn);
    ASSERT_EQ(WriteUserProfile(*transport_, TextProfileBody(profile, QString::fromLatin1(owned->Config().deviceId))),
              0);
    auto attached = Plug({.serial = "OTHER", .seed = 9});

    Login login(*app_);
    TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_TRUE(attached->Written(0).empty());
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString::fromLatin1(owned->Config().deviceId));
}

// Each case unplugs the previous device, so only one is attached at a time. A device that stays
// silent, comes from another maker, or names other interfaces is treated as unreadable: the login
// is accepted as a guest, nothing about the device is stored, and its identity bytes stay as they
// were.
TEST_F(ShellTest, UnreadableOrForeignDeviceSignsInAsGuest) {
    const struct {
        const char* what;
        VirtualR3loConfig config;
        bool silent;
    } cases[] = {{"silent", {}, true},
                 {"another maker's", {.manufacturer = QStringLiteral("Other")}, false},
                 {"other interface names", {.product0 = QStringLiteral("KEYBOARD")}, false}};
    SignedIn(kAnn, QString());
    std::shared_ptr<VirtualR3lo> device;
    for (const auto& c : cases) {
        if (device) hid_.Unplug(device);
        ui_.boxes.clear();
        device = Plug(c.config);
        device->SetSilent(c.silent);
        const QByteArray before = device->IdentityBytes();
        Login login(*app_);
        TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
        EXPECT_EQ(BoxTexts(),
                  (std::vector<QString>{QStringLiteral("The R3LO device could not be read.\n\nYou login as a guest.")}))
            << c.what;
        EXPECT_EQ(login.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString()) << c.what;
        EXPECT_EQ(ReadUserProfile(*transport_, kAnn)->mac, QString()) << c.what;
        EXPECT_EQ(device->IdentityBytes(), before) << c.what;  // no nickname written
    }
}

// Bob logs in first and binds the device. His Login is destroyed when the block ends. Ann's later
// login finds the device bound elsewhere, reports it as the second box, signs in as a guest, and
// leaves both the stored keys and the device's identity as Bob left them.
TEST_F(ShellTest, BindingTheDeviceOfAnotherAccountIsRefused) {
    auto device = Plug();
    const QString id = QString::fromLatin1(device->Config().deviceId);
    SignedIn(QStringLiteral("bob@example.com"), QString());
    {
        Login bob(*app_);
        TypeAndLogIn(bob, QStringLiteral("bob@example.com"), QStringLiteral("secret1"));
        ASSERT_EQ(Stored(StoreKey::PedoBleMac), id);
    }
    const QByteArray bobsIdentity = device->IdentityBytes();

    SignedIn(kAnn, QString());
    Store(QString(), QString());
    auto profile = *ReadUserProfile(*transport_, kAnn);
    profile.nickname = QStringLiteral("ANN");
    ASSERT_EQ(WriteUserProfile(*transport_, TypedProfileBody(profile)), 0);
    ui_.boxes.clear();
    Login ann(*app_);
    TypeAndLogIn(ann, kAnn, QStringLiteral("secret1"));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].text,
              QStringLiteral("This R3LO device is bound to another account.\n\nYou login as a guest."));
    EXPECT_EQ(ui_.boxes[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(ann.result(), QDialog::Accepted);  // as a guest
    EXPECT_EQ(Stored(StoreKey::UserEmail), kAnn);
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString());
    EXPECT_EQ(session_.pairedMac, QString());
    EXPECT_EQ(ReadUserProfile(*transport_, kAnn)->mac, QString());
    EXPECT_EQ(device->IdentityBytes(), bobsIdentity);  // Ann's nickname not written into Bob's device
}

// The login answer carries an empty device id, and the next request, the binding, gets a 502. The
// login is still accepted, as a guest, and the device stays untouched.
TEST_F(ShellTest, BindingWithoutAnAnswerSignsInAsGuest) {
    // The log-in is accepted, then the service stops answering.
    TestServer scripted;
    scripted.EnqueueJson(R"({"returnCode":0,"mac":""})");
    scripted.Enqueue(TestServer::Reply{.status = 502});
    HttpTransport transport(scripted.Host());
    AppContext app{session_, databasePath_, transport, hid_, ui_, clock_, hid_.Notifier()};
    auto device = Plug();
    const QByteArray before = device->IdentityBytes();
    Login login(app);
    TypeAndLogIn(login, kAnn, QStringLiteral("secret1"));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].text, QStringLiteral("The R3LO service did not answer.\n\nYou login as a guest."));
    EXPECT_EQ(ui_.boxes[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString());
    EXPECT_EQ(device->IdentityBytes(), before);
}

// The NUL, 0x90 and 0x1F bytes come out as spaces, while 0x7F passes through. The 40-character
// result is shorter than the 72-byte block.
TEST(RegistrationRawData, BytesOutsideAsciiBecomeSpaces) {
    QByteArray block(72, 'A');
    block[0] = '\0';
    block[3] = '\x90';
    block[41] = '\x7F';
    block[71] = '\x1F';
    EXPECT_EQ(RegistrationRawData(block),
              QStringLiteral(" AA AAAA") + QStringLiteral("A\x7F") + QString(29, 'A') + QStringLiteral(" "));
}

// Of the six pages only the one shown is visible, and each page fills DisplayArea, which starts
// one pixel below the tab strip. Only the shown page keeps a refresh timer: Daily runs a 60 s one
// at start. A page switched to starts with a 10 ms timer, and its first tick refreshes the page
// and re-arms the timer for 60 s. Switching away removes the timer.
TEST_F(ShellTest, TabsAndTheirTimers) {
    SignedIn(kAnn, QString());
    CWalkoraDlg window(*app_);
    window.OnInitDialog();
    window.show();
    ActiTabCtrl& tabs = window.Container()->Tabs();
    QTabBar* bar = tabs.Tabs();
    ASSERT_EQ(bar->count(), 6);
    EXPECT_EQ(bar->tabText(1), QStringLiteral("   Weekly / Monthly    "));
    // Only the Daily page runs a timer at first: its own, at 60 s.
    EXPECT_EQ(tabs.PageAt(ActiTabCtrl::kDaily)->TimerPeriod(TabPage::kRefreshTimer), 60000);
    for (int i = 0; i < 6; ++i) {
        if (i != ActiTabCtrl::kDaily) {
            EXPECT_FALSE(tabs.PageAt(i)->HasTimer(TabPage::kRefreshTimer)) << i;
        }
        EXPECT_EQ(tabs.PageAt(i)->isVisible(), i == 0) << i;
        EXPECT_EQ(tabs.PageAt(i)->geometry(), tabs.DisplayArea());
    }
    EXPECT_EQ(tabs.DisplayArea().top(), bar->tabRect(0).bottom() + 1);  // never over the tab strip

    bar->setCurrentIndex(ActiTabCtrl::kSettings);
    EXPECT_FALSE(tabs.PageAt(ActiTabCtrl::kDaily)->isVisible());
    EXPECT_FALSE(tabs.PageAt(ActiTabCtrl::kDaily)->HasTimer(TabPage::kRefreshTimer));
    EXPECT_TRUE(tabs.PageAt(ActiTabCtrl::kSettings)->isVisible());
    EXPECT_FALSE(tabs.PageAt(ActiTabCtrl::kSettings)->HasTimer(TabPage::kRefreshTimer));

    TabPage* daily = tabs.PageAt(ActiTabCtrl::kDaily);
    QSignalSpy refreshed(daily, &TabPage::Refreshed);
    bar->setCurrentIndex(ActiTabCtrl::kDaily);
    EXPECT_EQ(daily->TimerPeriod(TabPage::kRefreshTimer), 10);
    // Selecting the tab already shown starts nothing. The 10 ms timer has not fired yet because no
    // events have been processed since.
    bar->setCurrentIndex(ActiTabCtrl::kDaily);  // the shown tab again: nothing
    EXPECT_EQ(refreshed.count(), 0);

    // The first tick refreshes and re-arms the timer for a minute.
    EXPECT_TRUE(refreshed.wait(2000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(daily->TimerPeriod(TabPage::kRefreshTimer), 60000);

    bar->setCurrentIndex(ActiTabCtrl::kGroups);
    EXPECT_FALSE(daily->HasTimer(TabPage::kRefreshTimer));
    EXPECT_EQ(tabs.PageAt(ActiTabCtrl::kGroups)->TimerPeriod(TabPage::kRefreshTimer), 10);
}

// Logout empties the email and device keys and the session email, then accepts the window without
// asking anything.
TEST_F(ShellTest, LogoutEmptiesBothKeysAndEnds) {
    SignedIn(kAnn, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    CWalkoraDlg window(*app_);
    window.OnInitDialog();
    window.show();
    window.Container()->ControlAs<QPushButton>(CActiData::kLogout)->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Stored(StoreKey::UserEmail), QString());
    EXPECT_EQ(Stored(StoreKey::PedoBleMac), QString());
    EXPECT_TRUE(session_.userEmail.isEmpty());
    EXPECT_TRUE(ui_.boxes.empty());  // asks nothing
}

// The store is made read-only before the click, so emptying the keys fails. One error box is
// shown, but the window still closes as accepted and the session email is cleared.
TEST_F(ShellTest, LogoutEndsEvenWhenTheStoreRefusesTheWrite) {
    SignedIn(kAnn, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    CWalkoraDlg window(*app_);
    window.OnInitDialog();
    window.show();
    ASSERT_TRUE(MakeStoreReadOnly(databasePath_));
    window.Container()->ControlAs<QPushButton>(CActiData::kLogout)->click();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(window.result(), QDialog::Accepted);  // the program ends
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(session_.userEmail.isEmpty());
}

}  // namespace
