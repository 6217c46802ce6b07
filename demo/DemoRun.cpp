/*
 * Runs the product against a world built on this machine: a reference service seeded with the demo
 * account on a free local port (or a named host), an HTTP transport, a virtual R3LO with 42 days
 * plugged into a virtual HID backend, and a fresh store in a temporary folder. Given a screenshot
 * folder, ScriptedWalk drives the real application. Its ScriptedInteraction hooks answer each
 * modal dialog by type and walk the main window's tabs. Each step is checked against the device's
 * records and the service, and the walk ends with a printed tally and an exit code. Without a
 * folder, the application runs for a person, next to a small window that plugs and unplugs the
 * device.
 */
#include "demo/DemoRun.h"

#include "account/Activity.h"
#include "account/Agreement.h"
#include "account/CStatQuery.h"
#include "account/Goals.h"
#include "account/Login.h"
#include "account/Personal.h"
#include "account/Regist.h"
#include "app/ActiTabCtrl.h"
#include "app/CActiData.h"
#include "app/CWalkoraApp.h"
#include "app/CWalkoraDlg.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/TabPage.h"
#include "dayrecord/DayRecordFormat.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "reports/DailyReport.h"
#include "reports/Insights.h"
#include "reports/WeeklyReport.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "sim/VirtualHidBackend.h"
#include "social/ActivityAdd.h"
#include "social/ActivityClndr.h"
#include "social/ActivityUpdate.h"
#include "social/Group.h"
#include "social/GroupAdd.h"
#include "social/GroupUpdate.h"
#include "store/KeyValueStore.h"
#include "store/StoredAccount.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <numeric>

namespace {

// A click and a key press as the window system delivers them.
void Click(QWidget* widget, QPoint at) {
    // Qt needs both the widget-local and the global position; the release event carries no held
    // buttons, as a real release would.
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so the widget's handler has finished its work by the
        // time Click returns.
        QApplication::sendEvent(widget, &event);
    }
}

void Press(QWidget* widget, Qt::Key key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Everything the product needs, on this machine: the reference service with
// its demo account (unless another service is named), the virtual R3LO with
// six weeks of days, and a fresh local store.
struct DemoWorld {
    // With port 0 the system picks a free port, so host can only be built once Bind has succeeded
    // and Port() reports the port.
    explicit DemoWorld(const DemoOptions& options) {
        if (options.serviceHost.isEmpty()) {
            service = std::make_unique<ReferenceService>(
                ServiceOptions{.databasePath = work.filePath(QStringLiteral("service.db")).toStdString()});
            service->SeedDemo();
            if (service->Bind("127.0.0.1", 0) < 0) throw std::runtime_error("the demo service could not listen");
            service->Start();
            host = QStringLiteral("127.0.0.1:%1").arg(service->Port());
        } else {
            host = options.serviceHost;
        }
        transport = std::make_unique<HttpTransport>(host);
        // Faces are posted only to a service this world started, and posting them needs the
        // transport built on the line before.
        if (service) GiveFaces();
        device =
            std::make_shared<VirtualR3lo>(clock, VirtualR3loConfig{.serial = "DEMO-0001", .seed = 2015, .days = 42});
        hid.Plug(device);
        databasePath = work.filePath(QStringLiteral("R3lo.db"));
        EnsureStore(databasePath);
    }
    // Only a service this world started is stopped; a named host is left running.
    ~DemoWorld() {
        if (service) service->Stop();
    }

    // A picture for each of the other demo users: a coloured square with
    // their initial, so the people lists show faces.
    void GiveFaces() {
        const struct {
            const char* email;
            QColor colour;
        } people[] = {{"ann@r3lo.example", QColor(0xE5, 0x73, 0x73)},
                      {"bob@r3lo.example", QColor(0x64, 0xB5, 0xF6)},
                      {"cy@r3lo.example", QColor(0xFF, 0xB7, 0x4D)}};
        for (const auto& p : people) {
            // Each face is a 96 by 96 square in the person's colour with the upper-cased first
            // letter of the e-mail, so ann gets a white A.
            QImage face(96, 96, QImage::Format_RGB32);
            face.fill(p.colour);
            QPainter painter(&face);
            painter.setPen(Qt::white);
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(60);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(face.rect(), Qt::AlignCenter, QString(QChar(p.email[0])).toUpper());
            painter.end();
            const QString file = work.filePath(QStringLiteral("%1.png").arg(QLatin1String(p.email)));
            // A face that cannot be written to the work folder is not posted.
            if (face.save(file))
                Tell(*transport, ServiceRequest::PostPicture(ServiceApi::UserImagePath(), QLatin1String(p.email),
                                                             QStringLiteral("Dummy"), file));
        }
    }

    // Declared first, so it is destroyed last, after the service and the store that keep their
    // files in it.
    QTemporaryDir work;
    std::unique_ptr<ReferenceService> service;
    QString host;
    std::unique_ptr<HttpTransport> transport;
    SystemClock clock;
    VirtualHidBackend hid;
    std::shared_ptr<VirtualR3lo> device;
    QString databasePath;
    SessionState session;
};

// The walk through the product that a person would make, with a screenshot
// per step and a check of what each step should have done.
class ScriptedWalk {
public:
    ScriptedWalk(DemoWorld& world, const QString& folder) : world_(world), folder_(folder) {
        QDir().mkpath(folder_);
        // The walk's own pictures of an earlier run go; nothing else is touched.
        const QDir shots(folder_);
        // The pattern matches only the two-digit numbered names that Shoot writes, such as
        // 07-tab-daily.png.
        for (const QString& old : shots.entryList({QStringLiteral("[0-9][0-9]-*.png")}, QDir::Files))
            QFile::remove(shots.filePath(old));
        // Each box the application raises through the scripted interaction is recreated and shot
        // as a window.
        ui_.onBox = [this](const Interaction::Box& box) { ShootBox(box); };
        // Each modal dialog is recognised by its type, filled in, shot and closed through its own
        // buttons.
        ui_.onModal = [this](QDialog& dialog) {
            if (auto* agreement = qobject_cast<Agreement*>(&dialog)) {
                Shoot(*agreement, QStringLiteral("agreement"));
                agreement->ControlAs<QPushButton>(Agreement::kAgree)->click();
            } else if (auto* form = qobject_cast<Regist*>(&dialog)) {
                Shoot(*form, QStringLiteral("registration"));
                form->reject();  // the demo account exists already
            } else if (auto* login = qobject_cast<Login*>(&dialog)) {
                LogIn(*login);
            } else if (auto* main = qobject_cast<CWalkoraDlg*>(&dialog)) {
                VisitMainWindow(*main);
            } else if (auto* facts = qobject_cast<Personal*>(&dialog)) {
                Shoot(*facts, QStringLiteral("my-facts"));
                // Switching to imperial and back shows both forms, and the details are saved in
                // metric.
                facts->ControlAs<QRadioButton>(MeasureFields::kImperial)->click();
                Shoot(*facts, QStringLiteral("my-facts-imperial"));
                facts->ControlAs<QRadioButton>(MeasureFields::kMetric)->click();
                facts->ControlAs<QPushButton>(Personal::kSave)->click();
            } else if (auto* add = qobject_cast<ActivityAdd*>(&dialog)) {
                PlanActivity(*add);
            } else if (auto* invite = qobject_cast<ActivityUpdate*>(&dialog)) {
                invite->SetControlText(ActivityUpdate::kInvite, QStringLiteral("ann@r3lo.example"));
                Shoot(*invite, QStringLiteral("inviting-members"));
                invite->ControlAs<QPushButton>(ActivityUpdate::kSave)->click();
            } else if (auto* create = qobject_cast<GroupAdd*>(&dialog)) {
                QImage team(320, 240, QImage::Format_RGB32);
                team.fill(QColor(0x32, 0xC9, 0x6F));
                const QString file = QDir(folder_).filePath(QStringLiteral("team-picture.jpg"));
                team.save(file);
                // Queued before Choose is clicked so that the scripted file picker returns this
                // picture; the file is removed once the group is saved.
                ui_.files = {file};
                create->ControlAs<QPushButton>(GroupAdd::kChoose)->click();
                create->SetControlText(GroupAdd::kName, QStringLiteral("Evening walkers"));
                Shoot(*create, QStringLiteral("creating-a-group"));
                create->ControlAs<QPushButton>(GroupAdd::kSave)->click();
                QFile::remove(file);
            } else if (auto* inviteToGroup = qobject_cast<GroupUpdate*>(&dialog)) {
                inviteToGroup->SetControlText(GroupUpdate::kInvite, QStringLiteral("ann@r3lo.example,cy@r3lo.example"));
                Shoot(*inviteToGroup, QStringLiteral("inviting-to-the-group"));
                inviteToGroup->ControlAs<QPushButton>(GroupUpdate::kSave)->click();
            } else if (auto* goals = qobject_cast<Goals*>(&dialog)) {
                SetGoals(*goals);
            } else if (auto* activities = qobject_cast<Activity*>(&dialog)) {
                auto* list = activities->ControlAs<QTableWidget>(Activity::kList);
                // Column 2 of rows 3 and 15 is clicked; the Settings check later expects the
                // activity list to start 1,0,0,1 and to have a 1 at index 15.
                for (int type : {3, 15}) {  // cardio and running
                    list->scrollToItem(list->item(type, 0));
                    Click(list->viewport(), list->visualItemRect(list->item(type, 2)).center());
                }
                Shoot(*activities, QStringLiteral("activities"));
                activities->ControlAs<QPushButton>(Activity::kSave)->click();
            } else {
                // A dialog of any other type is rejected, so the walk never waits on a window that
                // nothing answers.
                dialog.reject();
            }
        };
    }

    int Run() {
        // The world's parts are handed over by reference, so the application and the checks use
        // the same service, device and store.
        AppContext app{world_.session, world_.databasePath,  *world_.transport, world_.hid, ui_,
                       world_.clock,   world_.hid.Notifier()};
        try {
            EnsureStore(world_.databasePath);
            // InitInstance runs the program through the scripted interaction. An exception becomes
            // one failed check, so the stored-account checks below still run.
            CWalkoraApp(app).InitInstance();
        } catch (const std::exception& e) {
            Check(false, QStringLiteral("the program ran to its end"), QString::fromUtf8(e.what()));
        }
        // Read after the program ends: the signed-in e-mail and the bound device must have reached
        // the store.
        const StoredAccount stored = LoadAccount(world_.databasePath);
        Check(stored.userEmail == QLatin1String(ReferenceService::kDemoEmail),
              QStringLiteral("the signed-in e-mail is stored"));
        Check(stored.pairedMac == QString::fromLatin1(world_.device->Config().deviceId),
              QStringLiteral("the bound device is stored"));
        std::printf("\n%d steps, %d failed; screenshots in %s\n", steps_, failed_, qPrintable(folder_));
        // The exit code is 1 if any check failed, 0 otherwise.
        return failed_ == 0 ? 0 : 1;
    }

private:
    void Check(bool ok, const QString& what, const QString& why = QString()) {
        ++steps_;
        if (!ok) ++failed_;
        std::printf("%s %s%s\n", ok ? "ok    " : "FAILED", qPrintable(what),
                    why.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + why));
        // Flushed after each line so that progress appears at once, even while the program waits
        // in a nested event loop.
        std::fflush(stdout);
    }

    void Shoot(QWidget& window, const QString& name) {
        // Pending layout and paint events are handled first, so the grab shows the window as it is
        // now.
        QApplication::processEvents();
        // The number counts up across the whole walk and is zero-padded to two digits: a seventh
        // shot named tab-daily becomes folder/07-tab-daily.png.
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(folder_).arg(++shots_, 2, 10, QLatin1Char('0')).arg(name);
        Check(window.grab().save(file), QStringLiteral("screenshot %1").arg(QFileInfo(file).fileName()));
    }

    // A scripted box has no window of its own: show one like it to shoot.
    void ShootBox(const Interaction::Box& box) {
        QMessageBox message;
        message.setWindowTitle(box.caption);
        message.setText(box.text);
        // Any icon other than error, warning or question is shown as information.
        message.setIcon(box.icon == Interaction::Icon::Error      ? QMessageBox::Critical
                        : box.icon == Interaction::Icon::Warning  ? QMessageBox::Warning
                        : box.icon == Interaction::Icon::Question ? QMessageBox::Question
                                                                  : QMessageBox::Information);
        message.show();
        Shoot(message, QStringLiteral("box"));
        message.close();
    }

    void LogIn(Login& login) {
        Shoot(login, QStringLiteral("login"));
        // The registration form this opens is shot and rejected by onModal, and control comes back
        // here.
        login.ControlAs<QPushButton>(Login::kRegister)->click();  // a look at the sign-up path
        login.ControlAs<QLineEdit>(Login::kEmail)->setText(QString::fromLatin1(ReferenceService::kDemoEmail));
        login.ControlAs<QLineEdit>(Login::kPassword)->setText(QString::fromLatin1(ReferenceService::kDemoPassword));
        Shoot(login, QStringLiteral("login-typed"));
        // Counted before the login so that the check below sees exactly one new box, the one that
        // announces the bound device.
        const auto before = ui_.boxes.size();
        login.ControlAs<QPushButton>(Login::kLogin)->click();
        Check(login.result() == QDialog::Accepted, QStringLiteral("the demo account signs in"));
        const QString id = QString::fromLatin1(world_.device->Config().deviceId);
        // The expected text takes the device id from its ninth character on.
        Check(ui_.boxes.size() == before + 1 &&
                  ui_.boxes.back().text.startsWith(QStringLiteral("R3LO device (R-%1)").arg(id.mid(8))),
              QStringLiteral("the virtual device is found and bound"));
    }

    // A device change is handled from the event loop, after any wait under
    // way: wait for its pairing check and upload (bounded).
    static void AwaitUpload(CWalkoraDlg& main) {
        // Returns on UploadEnded or after ten seconds, whichever comes first, so callers check
        // SyncPending to tell which happened.
        QEventLoop uploaded;
        QTimer::singleShot(10000, &uploaded, &QEventLoop::quit);
        QObject::connect(&main, &CWalkoraDlg::UploadEnded, &uploaded, &QEventLoop::quit);
        uploaded.exec();
    }

    void VisitMainWindow(CWalkoraDlg& main) {
        // The first upload starts once the window is on the screen.
        if (main.SyncPending()) AwaitUpload(main);
        // The wait may have ended on its timeout, so the pending flag is checked afterwards.
        Check(!main.SyncPending(), QStringLiteral("the device's days are uploaded when the main window opens"));
        CheckServiceHoldsTheDays();
        ActiTabCtrl& tabs = main.Container()->Tabs();
        static const char* const kNames[] = {"daily", "weekly-monthly", "activities", "groups", "insights", "settings"};
        // Each pass's event loop is destroyed at the end of the iteration, and Qt drops its
        // connections with it.
        for (int i = 0; i < ActiTabCtrl::kPages; ++i) {
            TabPage* page = tabs.PageAt(i);
            // A shown page refreshes on its timer 10 ms later: wait for it (bounded).
            QEventLoop refreshed;
            QTimer::singleShot(5000, &refreshed, &QEventLoop::quit);
            // Connected before the switch, so that a refresh that follows the index change is not
            // missed.
            QObject::connect(page, &TabPage::Refreshed, &refreshed, &QEventLoop::quit);
            tabs.Tabs()->setCurrentIndex(i);
            Check(tabs.Current() == i, QStringLiteral("the %1 tab shows its page").arg(QLatin1String(kNames[i])));
            // A page that never emits Refreshed would cost the full five seconds, so only pages
            // that refresh are awaited.
            if (page->Refreshes() && i != ActiTabCtrl::kDaily) refreshed.exec();
            Shoot(main, QStringLiteral("tab-%1").arg(QLatin1String(kNames[i])));
        }
        auto* weekly = static_cast<WeeklyReport*>(tabs.PageAt(ActiTabCtrl::kWeekly));
        int lastSevenDays = 0;
        // Record k is the day k days back, so records 0 to 6 are today and the six days before it.
        for (int k = 0; k < 7; ++k) lastSevenDays += StepsOf(k);
        Check(weekly->Week().steps == lastSevenDays && weekly->Month().steps > 0,
              QStringLiteral("the Weekly / Monthly page shows the device's last seven days (%1 steps)")
                  .arg(lastSevenDays));
        auto* insights = static_cast<Insights*>(tabs.PageAt(ActiTabCtrl::kInsights));
        Check(insights->ValueOf(Insights::kPeerSteps) > 0 && insights->ValueOf(Insights::kBestSteps) > 0,
              QStringLiteral("the Insights page compares with the other users and the best day"));
        // Settings comes before Activities because PlanActivity picks running, which is preferred
        // only after this visit. Activities comes before Groups because PlanActivity uses Morning
        // runners, which VisitGroups leaves.
        VisitSettings(main, *static_cast<CStatQuery*>(tabs.PageAt(ActiTabCtrl::kSettings)));
        tabs.Tabs()->setCurrentIndex(ActiTabCtrl::kActivities);
        VisitActivities(main, *static_cast<ActivityClndr*>(tabs.PageAt(ActiTabCtrl::kActivities)));
        tabs.Tabs()->setCurrentIndex(ActiTabCtrl::kGroups);
        VisitGroups(main, *static_cast<Group*>(tabs.PageAt(ActiTabCtrl::kGroups)));
        tabs.Tabs()->setCurrentIndex(0);
        ShowYesterday(main, *static_cast<DailyReport*>(tabs.PageAt(ActiTabCtrl::kDaily)));

        int reloads = 0;
        // Counts the daily page's Reloaded signals across the unplug and the replug; exactly one
        // is expected.
        QObject::connect(tabs.PageAt(ActiTabCtrl::kDaily), &TabPage::Reloaded, [&reloads] { ++reloads; });
        // Unplugging and plugging in again are each device changes handled from the event loop, so
        // each is followed by a bounded wait.
        world_.hid.Unplug(world_.device);
        AwaitUpload(main);
        Check(main.SyncPending(), QStringLiteral("unplugging the device owes the next upload"));
        world_.hid.Plug(world_.device);
        AwaitUpload(main);
        Check(!main.SyncPending(), QStringLiteral("plugging it in again uploads again"));
        Check(reloads == 1, QStringLiteral("the pages reload after the upload"));
        Shoot(main, QStringLiteral("after-replug"));
        // Kept last because it stops the service, after which no request can succeed.
        ServiceGone(main, *static_cast<DailyReport*>(tabs.PageAt(ActiTabCtrl::kDaily)));
        main.accept();
    }

    // A new first name, the personal details (to imperial and back), goals
    // set with the arrows and the keyboard, two more preferred activities and
    // the device's clock; then the service is asked for every value.
    void VisitSettings(CWalkoraDlg& main, CStatQuery& settings) {
        settings.SetControlText(CStatQuery::kFirstName, QStringLiteral("Danielle"));
        settings.ControlAs<QPushButton>(CStatQuery::kSave)->click();
        // The box text is compared exactly, including its trailing space.
        Check(!ui_.boxes.empty() && ui_.boxes.back().text == QStringLiteral("Personal settings saved! "),
              QStringLiteral("the Settings page saves the names"));
        // Each button opens its editor as a modal dialog, Personal, Goals or Activity, which
        // onModal fills in and saves.
        for (int editor : {CStatQuery::kMyFacts, CStatQuery::kGoals, CStatQuery::kActivities})
            settings.ControlAs<QPushButton>(editor)->click();
        settings.ControlAs<QPushButton>(CStatQuery::kSyncTime)->click();
        Check(ui_.boxes.back().text == QStringLiteral("Time on R3LO Device has been set to local time! "),
              QStringLiteral("Sync Time sets the virtual device's clock"));
        Shoot(main, QStringLiteral("settings-saved"));

        const auto profile = ReadUserProfile(*world_.transport, QString::fromLatin1(ReferenceService::kDemoEmail));
        // The values are read back from the service, not from the page: 12000 and 8000 come from
        // SetGoals, and the activity prefix comes from the Activity dialog.
        Check(profile && profile->firstname == QStringLiteral("Danielle") && profile->goalStep == 12000 &&
                  profile->goalDistance == 8000 && profile->weight == 64.0f &&
                  profile->activityArrayData.startsWith(QStringLiteral("1,0,0,1,0,0,0,0,0,0,0,0,0,0,0,1,")),
              QStringLiteral("the service holds the names, the goals, the measures and the activities"));
    }

    // Today's activities with their people; a new one planned with a group
    // and an e-mail; one more member invited and one removed; the new one
    // deleted; a day back and forth. Each step is checked at the service.
    void VisitActivities(CWalkoraDlg& main, ActivityClndr& calendar) {
        auto* list = calendar.ControlAs<QTableWidget>(ActivityClndr::kActivities);
        // The demo data has two activities for today. With none, the walk stops here, because the
        // later clicks need rows.
        Check(list->rowCount() == 2, QStringLiteral("the Activities page lists today's two activities"));
        if (list->rowCount() == 0) return;
        Click(list->viewport(), list->visualItemRect(list->item(0, 0)).center());
        auto* members = calendar.ControlAs<QTableWidget>(ActivityClndr::kMembers);
        Check(members->rowCount() == 3, QStringLiteral("selecting one lists its owner and members"));
        Shoot(main, QStringLiteral("activities-selected"));

        // Opens ActivityAdd, which PlanActivity fills in and saves.
        calendar.ControlAs<QPushButton>(ActivityClndr::kAdd)->click();
        // The demo user's own activity is looked up in the page's day list, and its index is then
        // used as the table row.
        const auto mine = std::find_if(calendar.Day().begin(), calendar.Day().end(), [](const ActivityRecord& r) {
            return r.email == QLatin1String(ReferenceService::kDemoEmail);
        });
        Check(mine != calendar.Day().end() && mine->member == QStringLiteral("bob@r3lo.example,cy@r3lo.example"),
              QStringLiteral("the planned activity is at the service with the group's people"));
        if (mine == calendar.Day().end()) return;
        const int row = static_cast<int>(mine - calendar.Day().begin());
        Click(list->viewport(), list->visualItemRect(list->item(row, 0)).center());
        // Opens ActivityUpdate, which onModal uses to invite ann.
        calendar.ControlAs<QPushButton>(ActivityClndr::kInvite)->click();
        Check(calendar.SelectedMembers() == QStringLiteral("bob@r3lo.example,cy@r3lo.example,ann@r3lo.example"),
              QStringLiteral("one more member is invited"));
        // The Ok reply is queued before the click that raises the question.
        ui_.answers = {Interaction::Button::Ok};
        // Row 2 of the members table is cy, after the owner and bob, so cy drops out of the
        // expected list.
        Click(members->viewport(), members->visualItemRect(members->item(2, 1)).center());
        Check(calendar.SelectedMembers() == QStringLiteral("bob@r3lo.example,ann@r3lo.example"),
              QStringLiteral("the owner removes a member"));
        Shoot(main, QStringLiteral("activities-mine"));
        ui_.answers = {Interaction::Button::Ok};
        // Column 3 of the own row deletes it once the queued Ok answers; two activities remain and
        // nothing is selected.
        Click(list->viewport(), list->visualItemRect(list->item(row, 3)).center());
        Check(calendar.Day().size() == 2 && calendar.Selected() == -1,
              QStringLiteral("the new activity is deleted after the question"));
        const QString today = calendar.ControlText(ActivityClndr::kTitle);
        // Previous then Next must land on the same title and show the same two rows.
        calendar.ControlAs<QPushButton>(DatedPage::kPrevious)->click();
        calendar.ControlAs<QPushButton>(DatedPage::kNext)->click();
        Check(calendar.ControlText(ActivityClndr::kTitle) == today && list->rowCount() == 2,
              QStringLiteral("a day back and forth shows today again"));
    }

    // The owned group with its people; a new group with a picture, two
    // invitations and one cancelled; a member removed; the invitation
    // accepted; the joined group left; the new group dismissed.
    void VisitGroups(CWalkoraDlg& main, Group& groups) {
        auto* owned = groups.ControlAs<QTableWidget>(Group::kGroups);
        auto* invitations = groups.ControlAs<QTableWidget>(Group::kInvitations);
        auto* members = groups.ControlAs<QTableWidget>(Group::kMembers);
        auto* invitees = groups.ControlAs<QTableWidget>(Group::kInvitees);
        // Returns -1 when no row has that name in column 0.
        auto rowOf = [](QTableWidget* list, const QString& name) {
            for (int row = 0; row < list->rowCount(); ++row)
                if (list->item(row, 0) && list->item(row, 0)->text() == name) return row;
            return -1;
        };
        auto click = [](QTableWidget* list, int row, int column) {
            // Negative rows are ignored, so a missing group shows up as a failed check instead of
            // a null item.
            if (row < 0) return;
            list->scrollToItem(list->item(row, 0));
            Click(list->viewport(), list->visualItemRect(list->item(row, column)).center());
        };
        // Reads the demo user's groups straight from the service; with no answer the tables are
        // empty, and the checks that follow fail.
        auto tables = [this] {
            const auto answer =
                Ask(*world_.transport,
                    ServiceRequest::Get(ServiceApi::GroupQueryPath(QString::fromLatin1(ReferenceService::kDemoEmail))));
            return answer ? GroupsFromAnswer(*answer) : GroupTables{};
        };
        auto named = [](const std::vector<GroupRecord>& list, const QString& name) {
            return std::find_if(list.begin(), list.end(), [&](const GroupRecord& g) { return g.name == name; });
        };
        Check(rowOf(owned, QStringLiteral("Demo striders")) == 0 && invitations->rowCount() == 1,
              QStringLiteral("the Groups page lists the own, joined and inviting groups"));
        // Selecting Demo striders, the owned group, fills the members and invitees tables.
        click(owned, 0, 0);
        Check(members->rowCount() == 3 && members->item(1, 0)->text() == QStringLiteral("Ann Lee") &&
                  invitees->rowCount() == 1,
              QStringLiteral("the owned group shows its members by name and its invitee"));
        Shoot(main, QStringLiteral("groups-selected"));

        // Opens GroupAdd, which onModal names Evening walkers, gives a picture and saves.
        groups.ControlAs<QPushButton>(Group::kAdd)->click();
        const int created = rowOf(owned, QStringLiteral("Evening walkers"));
        Check(created >= 0, QStringLiteral("the new group is at the service"));
        click(owned, created, 0);
        // Opens GroupUpdate, which onModal uses to invite ann and cy.
        groups.ControlAs<QPushButton>(Group::kInvite)->click();
        Check(invitees->rowCount() == 2, QStringLiteral("two people are invited to it"));
        ui_.answers = {Interaction::Button::Ok};
        // Invitee row 1 is cy, so after the queued Ok only ann stays invited.
        click(invitees, 1, 0);
        const auto afterCancel = tables();
        const auto evening = named(afterCancel.own, QStringLiteral("Evening walkers"));
        Check(evening != afterCancel.own.end() && evening->invited == QStringLiteral("ann@r3lo.example"),
              QStringLiteral("one invitation is cancelled"));
        Shoot(main, QStringLiteral("groups-new"));

        // Back on Demo striders, member row 2 is removed, which leaves ann as its only member at
        // the service.
        click(owned, 0, 0);
        ui_.answers = {Interaction::Button::Ok};
        click(members, 2, 0);
        const auto afterRemove = tables();
        Check(!afterRemove.own.empty() && afterRemove.own[0].member == QStringLiteral("ann@r3lo.example"),
              QStringLiteral("a member is removed from the owned group"));
        ui_.answers = {Interaction::Button::Ok};
        // Accepts the one pending invitation; the final check expects Lunch walkers among the
        // joined groups.
        click(invitations, 0, 0);
        ui_.answers = {Interaction::Button::Ok};
        // Column 2 of a row leaves a joined group or dismisses an owned one, and each click gets
        // its own queued Ok.
        click(owned, rowOf(owned, QStringLiteral("Morning runners")), 2);
        ui_.answers = {Interaction::Button::Ok};
        click(owned, rowOf(owned, QStringLiteral("Evening walkers")), 2);
        const auto last = tables();
        Check(last.invitations.empty() && named(last.joined, QStringLiteral("Lunch walkers")) != last.joined.end() &&
                  named(last.joined, QStringLiteral("Morning runners")) == last.joined.end() &&
                  named(last.own, QStringLiteral("Evening walkers")) == last.own.end(),
              QStringLiteral("the invitation is accepted, the joined group left, the new group dismissed"));
        Shoot(main, QStringLiteral("groups-after"));
    }

    void PlanActivity(ActivityAdd& add) {
        // Running (a preferred type since the Settings visit), 10:00 to
        // 10:30, the joined group "Morning runners".
        auto* types = add.ControlAs<QTableWidget>(ActivityAdd::kTypes);
        const auto& listed = add.ListedTypes();
        // If type 15 is not among the listed types, no type is clicked.
        const auto running = std::find(listed.begin(), listed.end(), 15);
        if (running != listed.end()) {
            const int row = static_cast<int>(running - listed.begin());
            types->scrollToItem(types->item(row, 0));
            Click(types->viewport(), types->visualItemRect(types->item(row, 1)).center());
        }
        add.ControlAs<QTimeEdit>(ActivityAdd::kStart)->setTime(QTime(10, 0));
        add.ControlAs<QTimeEdit>(ActivityAdd::kEnd)->setTime(QTime(10, 40));
        auto* box = add.ControlAs<QComboBox>(ActivityAdd::kGroup);
        // findText returns -1 when the group is missing, which clears the selection.
        box->setCurrentIndex(box->findText(QStringLiteral("Morning runners")));
        add.SetControlText(ActivityAdd::kLocation, QStringLiteral("Track"));
        Shoot(add, QStringLiteral("adding-an-activity"));
        add.ControlAs<QPushButton>(ActivityAdd::kSave)->click();
    }

    void SetGoals(Goals& goals) {
        goals.SetControlText(Goals::kSteps, QStringLiteral("11999"));
        // The spin box's first child button is taken as its up arrow; 11999 plus one step gives
        // the 12000 that the Settings check expects.
        const auto arrows = goals.Control(Goals::kStepsSpin)->findChildren<QAbstractButton*>();
        if (!arrows.isEmpty()) arrows.front()->click();  // up: 12000
        goals.SetControlText(Goals::kDistance, QStringLiteral("8001"));
        // The down key turns 8001 into 8000, the distance the Settings check expects.
        Press(goals.Control(Goals::kDistance), Qt::Key_Down);  // 8000
        Shoot(goals, QStringLiteral("goals"));
        goals.ControlAs<QPushButton>(Goals::kSave)->click();
    }

    // Steps back to yesterday, a whole day of the uploaded records.
    void ShowYesterday(CWalkoraDlg& main, DailyReport& daily) {
        daily.ControlAs<QPushButton>(DailyReport::kPrevious)->click();
        // Yesterday is record 1, and the page must show that record's decoded step sum.
        Check(daily.Day().steps == StepsOf(1) && daily.Day().steps > 0,
              QStringLiteral("the Daily page shows yesterday's %1 steps").arg(daily.Day().steps));
        Shoot(main, QStringLiteral("daily-yesterday"));
        // Steps forward again, so the later visits start from today.
        daily.ControlAs<QPushButton>(DailyReport::kNext)->click();
    }

    // The service stops: stepping the day says so in a box and on the page,
    // and the page keeps the figures it had.
    void ServiceGone(CWalkoraDlg& main, DailyReport& daily) {
        if (!world_.service) return;  // another service was named: leave it alone
        // Stopped before the click, so the day change meets no service.
        world_.service->Stop();
        // Remembered so the check can show that the page keeps its figures after the failed
        // request.
        const int steps = daily.Day().steps;
        const auto before = ui_.boxes.size();
        daily.ControlAs<QPushButton>(DailyReport::kPrevious)->click();
        Check(ui_.boxes.size() == before + 1 &&
                  ui_.boxes.back().text.startsWith(QStringLiteral("The R3LO service could not be reached.")),
              QStringLiteral("a stopped service is reported in a box"));
        Check(daily.ShowsStaleNote() && daily.Day().steps == steps,
              QStringLiteral("the page keeps its figures and says they may be out of date"));
        Shoot(main, QStringLiteral("service-gone"));
    }

    int StepsOf(int record) {
        const auto bytes = world_.device->RecordBytes(record);
        const auto day = DecodeDayRecord(bytes.data(), bytes.size());
        // Sums the steps of every decoded minute; two minutes of 100 and 20 steps give 120.
        return std::accumulate(day->minutes.begin(), day->minutes.end(), 0,
                               [](int s, const MinuteSample& m) { return s + m.steps; });
    }

    void CheckServiceHoldsTheDays() {
        const QString email = QString::fromLatin1(ReferenceService::kDemoEmail);
        const auto flagged = Ask(*world_.transport, ServiceRequest::Get(ServiceApi::DataFlagPath(email)));
        // The flag answer is expected to hold exactly two entries.
        Check(flagged && (*flagged)["flag"].size() == 2, QStringLiteral("the service asks only for today again"));

        // Yesterday's steps at the service are the device's.
        const auto record = world_.device->RecordBytes(1);
        const auto day = DecodeDayRecord(record.data(), record.size());
        const int steps = StepsOf(1);
        // Zero-padded to year-month-day: 2015, 3, 7 becomes 2015-03-07.
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(day->year)
                                 .arg(day->month, 2, 10, QLatin1Char('0'))
                                 .arg(day->day, 2, 10, QLatin1Char('0'));
        const auto figures = Ask(*world_.transport, ServiceRequest::Get(ServiceApi::Daily4Path(email, date)));
        // The service's figures for that date must equal the device's sum and be above zero.
        Check(figures && (*figures)["steps"].asInt() == steps && steps > 0,
              QStringLiteral("the service holds yesterday's %1 steps").arg(steps));
    }

    DemoWorld& world_;
    QString folder_;
    ScriptedInteraction ui_;
    int shots_ = 0;
    int steps_ = 0;
    int failed_ = 0;
};

// A small window that plugs and unplugs the virtual device.
class DeviceControl : public QWidget {
public:
    explicit DeviceControl(DemoWorld& world) : world_(world) {
        setWindowTitle(QStringLiteral("Virtual R3LO"));
        // The layout and widgets are parented to this window, so Qt deletes them with it.
        auto* layout = new QVBoxLayout(this);
        auto* state = new QLabel(this);
        auto* plug = new QPushButton(QStringLiteral("Plug in"), this);
        auto* unplug = new QPushButton(QStringLiteral("Unplug"), this);
        layout->addWidget(new QLabel(QStringLiteral("Demo account: %1 / %2\nService: %3")
                                         .arg(QLatin1String(ReferenceService::kDemoEmail),
                                              QLatin1String(ReferenceService::kDemoPassword), world.host),
                                     this));
        layout->addWidget(state);
        layout->addWidget(plug);
        layout->addWidget(unplug);
        // Shows the device's state once at the start and again after each button press.
        auto refresh = [this, state] {
            state->setText(world_.device->Plugged() ? QStringLiteral("The device is plugged in.")
                                                    : QStringLiteral("The device is unplugged."));
        };
        connect(plug, &QPushButton::clicked, this, [this, refresh] {
            world_.hid.Plug(world_.device);
            refresh();
        });
        connect(unplug, &QPushButton::clicked, this, [this, refresh] {
            world_.hid.Unplug(world_.device);
            refresh();
        });
        refresh();
    }

private:
    DemoWorld& world_;
};

}  // namespace

int RunDemo(const DemoOptions& options) {
    // Declared first, so the world outlives the control window and the application that use it.
    DemoWorld world(options);
    // A screenshot folder selects the scripted walk, and its exit code is returned.
    if (!options.screenshots.isEmpty()) return ScriptedWalk(world, options.screenshots).Run();

    QtInteraction ui(true);
    DeviceControl control(world);
    control.show();
    // The same wiring as the scripted walk, but with a Qt interaction that a person answers.
    AppContext app{world.session, world.databasePath,  *world.transport, world.hid, ui,
                   world.clock,   world.hid.Notifier()};
    try {
        CWalkoraApp(app).InitInstance();
    } catch (const std::exception& e) {
        // A failure during the run is shown in an error box and reported as exit code 1.
        ui.Error(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
