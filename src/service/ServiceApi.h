#pragma once

#include <QByteArray>
#include <QString>

// Every request path and body the program sends to the web service. Values
// are percent-encoded (FormEncoding.h); keys, their order and the layout are
// the service's. Form bodies are UTF-16 text for HttpPostForm; byte bodies
// are 8-bit text for HttpPostBytes.
namespace ServiceApi {

// Account
QString LoginPath();
QString LoginBody(const QString& email, const QString& password);
QString UserQueryPath(const QString& email);  // profile read
QString UserPath();                           // profile write
QString UserNamePath(const QString& email);   // a member's names
QString CreatePath();
struct NewAccount {
    QString email, password, nickname, firstname, lastname, mobile, country, state;
    int sex = 0;
    QString birthday;  // "%Y-%m-%d"
    float weight = 0, height = 0, length = 0;
};
QString CreateBody(const NewAccount& account);
QString UserImagePath();  // multipart upload
QString UserImageOfPath(const QString& email);
QString ChangePasswordPath();
QString ChangePasswordBody(const QString& email, const QString& password, const QString& newPassword);
QString ForgetPasswordPath();
QString ForgetPasswordBody(const QString& email);

// Device
QString R3loRegPath();
QByteArray R3loRegBody(const QString& email, const QString& mac, const QString& rawData);
QString DataFlagPath(const QString& email);
QString Import3Path();
QString Import3Body(const QString& email, int goalSteps, int goalDistance, const QString& recordHex);
QString UnpairPath();
QString UnpairBody(const QString& email);

// Reports; dates are "%Y-%m-%d"
QString Daily4Path(const QString& email, const QString& date);
QString Weekly3Path(const QString& email, const QString& date);
QString Monthly3Path(const QString& email, const QString& date);
QString Daily3Path(const QString& email, const QString& date);
QString ComparisonPath(const QString& date);  // "api/r3lo" followed directly by the date
QString RecordPath(const QString& email);

// Activities
QString ActivityPath();
struct NewActivity {
    QString email, title, start, end;
    int type = 0, alert = 0;
    QString member, local, note;
};
QString ActivityBody(const NewActivity& activity);
QString ActivityQueryPath(const QString& email, const QString& date);
QString ActivityDeletePath();
QString ActivityDeleteBody(int sn, const QString& email);
QString ActivityUpdatePath();
QString ActivityUpdateBody(int sn, const QString& member);

// Groups
QString GroupPath();  // multipart upload
QString GroupQueryPath(const QString& email);
QString GroupDeletePath();
QString GroupRemoveUserPath();
QString GroupJoinPath();
QString GroupMemberBody(int sn, const QString& email);  // delete, remove user, join
QString GroupInvitePath();
QString GroupInviteBody(const QString& email, int sn);
QString PicturePath(const QString& folder, const QString& name);  // "api/<folder>/<name>"

}  // namespace ServiceApi
