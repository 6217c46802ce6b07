#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class HttpTransport;
class Interaction;
class QPainter;

// The picture steps shared by registration, the Settings page and group
// creation.

struct ChosenPicture {
    QImage picture;
    QString path;
};
// Lets the person pick a picture file (JPEG files or all files); nothing when
// cancelled or when the file is not a picture the decoder reads ("Image file
// type not supported!").
std::optional<ChosenPicture> ChoosePicture(Interaction& interaction);

struct UploadPicture {
    QString path;            // the file to upload
    bool temporary = false;  // a copy the caller deletes after the upload
    QString error;           // set when the copy could not be made
};
// A picture larger than 200 x 200 in both directions is copied, stretched to
// 200 x 200 without smoothing, beside it as "<name>__S_tmp__<.ext>" (or with a
// number added when that name is taken: an existing file is never replaced),
// saved with the encoder its extension names. Any other file is uploaded as it
// is. The source is never written.
UploadPicture PrepareUploadPicture(const QString& path);

// Sends the picture file at `picturePath` to the multipart upload at
// `uploadPath` for `email` and `groupName`, as PrepareUploadPicture prepares
// it (its copy is deleted afterwards). Nothing when the service took it;
// otherwise why not, for a person: the copy that could not be made, the HTTP
// client's error, or the service's reason.
std::optional<QString> SendPicture(const HttpTransport& transport, const QString& uploadPath, const QString& email,
                                   const QString& groupName, const QString& picturePath);

// The whole picture stretched over `frame` without keeping its proportions,
// keeping whole pixels and dropping the rows and columns there is no room for
// (no smoothing). Stretched once, to the painter's device pixels, so a display
// scale does not resample it a second time.
void DrawStretched(QPainter& painter, const QRect& frame, const QImage& picture);

// A picture of the service ("api/<folder>/<name>") as the lists show it:
// exactly 48 x 48, stretched without smoothing; the picture at `fallback`
// when `name` is empty, nothing came or it does not decode.
QIcon ListPicture(const HttpTransport& transport, const QString& folder, const QString& name, const QString& fallback);

// The picture of a person who has none.
inline const QString kNobodyPicture = QStringLiteral(":/social/nobody.png");

// The list pictures of one list of people or groups, kept for as long as the
// list stays the same: a reload that brings the same list asks for none of
// them again; a different list asks for all of them.
class ListPictures {
public:
    ListPictures(QString folder, QString fallback) : folder_(std::move(folder)), fallback_(std::move(fallback)) {}
    const std::vector<QIcon>& For(const HttpTransport& transport, const QStringList& names);

private:
    QString folder_;
    QString fallback_;
    std::optional<QStringList> names_;  // nothing until a list was fetched whole
    std::vector<QIcon> icons_;
};

// "Person.jpg" from the working folder, or else from the program's data
// folder (share/r3lo beside bin/).
QString DefaultPicturePath(const QString& file = QStringLiteral("Person.jpg"));
