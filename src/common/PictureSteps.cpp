/*
 * Lets a person choose a picture file, checks that it decodes, and prepares it for the multipart
 * upload, shrinking a large one to a temporary 200 x 200 copy that is removed afterwards. It also
 * fetches service pictures as 48-pixel list icons with a local fallback, with ListPictures caching
 * them per list of names. DrawStretched paints pictures at device-pixel resolution, and
 * DefaultPicturePath locates the default person picture in the working folder or the installed
 * data folder.
 */
#include "common/PictureSteps.h"

#include "platform/Interaction.h"
#include "platform/TemplateDialog.h"
#include "service/HttpError.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

std::optional<ChosenPicture> ChoosePicture(Interaction& interaction) {
    const QString path = interaction.ChooseFile(QStringLiteral("Choose a picture"),
                                                QStringLiteral("JPEG Files (*.jpg *.jpeg);;All Files (*)"));
    // An empty path means the person cancelled the file dialog.
    if (path.isEmpty()) return std::nullopt;
    QImage picture(path);
    if (picture.isNull()) {
        interaction.Error(QStringLiteral("Image file type not supported!"));
        return std::nullopt;
    }
    return ChosenPicture{picture, QFileInfo(path).absoluteFilePath()};
}

std::optional<QString> SendPicture(const HttpTransport& transport, const QString& uploadPath, const QString& email,
                                   const QString& groupName, const QString& picturePath) {
    const UploadPicture prepared = PrepareUploadPicture(picturePath);
    // When the copy could not be written, its reason is returned without contacting the service.
    if (!prepared.error.isEmpty()) return prepared.error;
    std::optional<QString> problem;
    try {
        // RefusalReason gives nothing when the service accepted the picture. A failing HTTP
        // exchange is reported through the HttpError's text instead.
        problem =
            RefusalReason(Ask(transport, ServiceRequest::PostPicture(uploadPath, email, groupName, prepared.path)));
    } catch (const HttpError& e) {
        problem = e.Text();
    }
    // The temporary copy is removed after both an answer and a caught HttpError.
    if (prepared.temporary) QFile::remove(prepared.path);
    return problem;
}

QIcon ListPicture(const HttpTransport& transport, const QString& folder, const QString& name, const QString& fallback) {
    QImage picture;
    if (!name.isEmpty()) {
        const auto bytes = Exchange(transport, ServiceRequest::GetPicture(ServiceApi::PicturePath(folder, name)));
        // A missing or empty answer, like bytes that do not decode, leaves the picture null, so
        // the fallback is used.
        if (bytes && !bytes->isEmpty()) picture = QImage::fromData(*bytes);
    }
    if (picture.isNull()) picture = QImage(fallback);
    return QIcon(
        QPixmap::fromImage(picture.scaled(kListPicture, kListPicture, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

const std::vector<QIcon>& ListPictures::For(const HttpTransport& transport, const QStringList& names) {
    // names_ is empty until the first complete fetch, so the first call always fetches, even for
    // an empty list. After that, the same list twice, such as ["a", "b"], asks the service only
    // once.
    if (names_ == names) return icons_;
    std::vector<QIcon> icons;
    icons.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) icons.push_back(ListPicture(transport, folder_, name, fallback_));
    // The names are stored only after every icon was built, so an exception partway through leaves
    // the previous cache intact.
    icons_ = std::move(icons);
    names_ = names;
    return icons_;
}

void DrawStretched(QPainter& painter, const QRect& frame, const QImage& picture) {
    if (picture.isNull() || frame.isEmpty()) return;
    // At a ratio of 2.0, a 100 x 50 frame scales the picture to 200 x 100 pixels. Setting the
    // ratio on the result makes it paint back over the 100 x 50 logical frame.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage stretched =
        picture.scaled((QSizeF(frame.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    stretched.setDevicePixelRatio(ratio);
    painter.drawImage(frame.topLeft(), stretched);
}

UploadPicture PrepareUploadPicture(const QString& path) {
    const QImage picture(path);
    // A picture of 300 x 150 is sent as it is, because its height is not over 200. A file that
    // does not decode also goes unchanged and without an error, leaving the service to answer it.
    if (picture.isNull() || picture.width() <= 200 || picture.height() <= 200) return {path, false, QString()};

    const QFileInfo source(path);
    // The extension is kept so that save picks the encoder from it. Without an extension the save
    // has no format and reports the error below.
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    const QString stem =
        source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral("__S_tmp__");
    QString copy = stem + suffix;
    // "/p/me.jpg" becomes "/p/me__S_tmp__.jpg", then "/p/me__S_tmp__1.jpg", "/p/me__S_tmp__2.jpg"
    // and so on while each name exists.
    for (int n = 1; QFileInfo::exists(copy); ++n) copy = stem + QString::number(n) + suffix;

    const QImage small =
        picture.convertToFormat(QImage::Format_RGB888).scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!small.save(copy)) {
        // This removes any partial file the failed save left behind.
        QFile::remove(copy);
        return {QString(), false, QStringLiteral("a 200 x 200 copy of %1 could not be written").arg(source.fileName())};
    }
    return {copy, true, QString()};
}

QString DefaultPicturePath(const QString& file) {
    if (QFileInfo::exists(file)) return QFileInfo(file).absoluteFilePath();
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/r3lo/") + file;
    if (QFileInfo::exists(installed)) return QFileInfo(installed).absoluteFilePath();
    // When neither place has the file, the bare name is returned, and loading it later simply
    // finds nothing.
    return file;
}
