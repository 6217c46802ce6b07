#pragma once

#include "service/ServiceCall.h"

#include <json/value.h>
#include <QByteArray>
#include <QString>

#include <optional>

// The user's record at the web service, read whole and written back whole.
struct UserProfile {
    QString sn, email, mobile, password, firstname, lastname, country;
    int sex = 0;                               // 0 male, 1 female
    QString state, birthday;                   // birthday "%Y-%m-%d"
    float weight = 0, height = 0, length = 0;  // kg, cm, cm
    QString mac;
    int goalStep = 0, goalDistance = 0;  // steps, metres
    QString nickname, startTime, endTime, activateType, activityArrayData;

    // The texts the service sent for the converted members; the body sent
    // when a device is bound at log-in returns them unconverted.
    QString sexText, weightText, heightText, lengthText, goalStepText, goalDistanceText;
};

// The profile in a profile answer; nothing when it is no object or its
// "returnCode" is not 0.
std::optional<UserProfile> ProfileFromAnswer(const std::optional<Json::Value>& answer);
// GET "api/User/?email=..."; nothing when the profile is not available.
std::optional<UserProfile> ReadUserProfile(const HttpTransport& transport, const QString& email);

// Body of a profile update with the converted values (the three reals
// rounded to whole numbers).
QByteArray TypedProfileBody(const UserProfile& profile);
// Body of a profile update with the service's own texts, `mac` replaced by
// the device being bound and "activityArrayData" empty.
QByteArray TextProfileBody(const UserProfile& profile, const QString& mac);

// POST "api/User/" with a profile body.
ServiceRequest ProfileUpdate(const QByteArray& body);
// The update's "returnCode", or nothing without an answer.
std::optional<int> WriteUserProfile(const HttpTransport& transport, const QByteArray& body);
