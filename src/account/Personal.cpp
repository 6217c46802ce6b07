/*
 * Edits a snapshot of the settings page's profile and writes back only what the service accepted.
 * The constructor fills the controls from record_, taken when the dialog opens. SaveDetails builds
 * a full profile from that snapshot plus the controls and sends it; only on success does it copy
 * the five edited fields into the page's live record. A refused save returns without accept, so
 * the dialog stays open with its entries.
 */
#include "account/Personal.h"

#include "account/CStatQuery.h"
#include "account/ProfileSave.h"
#include "common/AppContext.h"
#include "service/ServiceAnswer.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QRadioButton>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    // Labels right-aligned in the first 56 units, fields from 60.
    std::vector<ControlSpec> c = {{-1, K::RightStatic, QStringLiteral("Sex"), 4, 10, 52, 8},
                                  {Personal::kMale, K::Radio, QStringLiteral("Male"), 60, 8, 38, 12},
                                  {Personal::kFemale, K::Radio, QStringLiteral("Female"), 100, 8, 44, 12},
                                  {-1, K::RightStatic, QStringLiteral("Birthdate"), 4, 28, 52, 8},
                                  {Personal::kBirthdate, K::DateEdit, QString(), 60, 26, 70, 12}};
    MeasureFields::AddRows(c, 4, 52, 60, 44, true);
    c.push_back({Personal::kSave, K::DefaultButton, QStringLiteral("Save"), 46, 126, 54, 16});
    return WindowTemplate{
        262, QStringLiteral("Personal Details"), 146, 152, QStringLiteral("Microsoft Sans Serif"), 12, std::move(c)};
}

}  // namespace

QDate BirthdayDate(const QString& birthday) {
    // left(19) bounds the text that is read. Fewer than three non-empty pieces give a null date,
    // and numbers naming no real day, such as 2001-02-30, give an invalid one.
    const QStringList pieces = birthday.left(19).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 3) return {};
    return QDate(LeadingInt(pieces[0]), LeadingInt(pieces[1]), LeadingInt(pieces[2]));
}

Personal::Personal(AppContext& app, CStatQuery& page)
    : TemplateDialog(Template(), app.ui), app_(app), page_(page), record_(page.ProfileRecord()), measures_(*this) {
    auto* sex = new QButtonGroup(this);
    sex->addButton(ControlAs<QRadioButton>(kMale));
    sex->addButton(ControlAs<QRadioButton>(kFemale));
    // Any nonzero sex shows Female, while Save writes back only 0 or 1.
    ControlAs<QRadioButton>(record_.sex != 0 ? kFemale : kMale)->setChecked(true);

    auto* birth = ControlAs<QDateEdit>(kBirthdate);
    birth->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    birth->setCalendarPopup(false);
    const QDate born = BirthdayDate(record_.birthday);
    // An unreadable birthday shows today, so saving without touching the date stores today's date.
    birth->setDate(born.isValid() ? born : QDate::currentDate());

    measures_.Show({record_.weight, record_.height, record_.length});
    OnCommand(kSave, [this] { SaveDetails(); });
}

void Personal::SaveDetails() {
    UserProfile updated = record_;
    updated.birthday = ControlAs<QDateEdit>(kBirthdate)->date().toString(QStringLiteral("yyyy-MM-dd"));
    updated.sex = ControlAs<QRadioButton>(kMale)->isChecked() ? 0 : 1;
    const MeasureFields::Metric values = measures_.Values();
    updated.weight = values.weight;
    updated.height = values.height;
    updated.length = values.length;
    if (!SaveFromEditor(app_, updated)) return;
    UserProfile& record = page_.ProfileRecord();
    record.birthday = updated.birthday;
    record.sex = updated.sex;
    record.weight = updated.weight;
    record.height = updated.height;
    record.length = updated.length;
    accept();
}
