#pragma once

#include "account/MeasureFields.h"
#include "platform/TemplateDialog.h"
#include "service/UserProfile.h"

struct AppContext;
class CStatQuery;

// "Personal Details" (the Settings page's "My Facts"): sex, birth date and
// the three measures of the page's profile copy. Saves the whole profile and
// closes; the page's copy takes the new values once the service accepted
// them.
class Personal final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kSave = 1, kMale = 1005, kFemale = 1006, kBirthdate = 1039 };

    Personal(AppContext& app, CStatQuery& page);

    void SaveDetails();
    MeasureFields& Measures() { return measures_; }

private:
    AppContext& app_;
    CStatQuery& page_;
    UserProfile record_;  // the page's copy as it was when the dialog opened
    MeasureFields measures_;
};

// The date of a profile's "birthday" text ("%Y-%m-%d", at most its first 19
// characters, pieces between "-" read as numbers); an invalid date when they
// do not name a real day.
QDate BirthdayDate(const QString& birthday);
