// Writes every picture of the installation into the folder given as the
// first argument; a picture that cannot be written is reported and the
// others are still made.
#include "ui/images/animations.h"
#include "ui/images/draw_tool_pictures.h"
#include "ui/images/image_painters.h"
#include "ui/images/login_pictures.h"
#include "ui/images/settings_pictures.h"
#include "ui/images/sounds.h"
#include "ui/images/web_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>

// Exits with 2 when the folder argument is absent, 1 when at least one picture or sound failed to
// be written, and 0 when the failure count stayed at zero.
int main(int argc, char** argv)
{
    // Has to precede the QGuiApplication, which picks its platform plugin while it is constructed;
    // offscreen lets text and shapes be drawn without a display. The final 1 replaces a value
    // already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <installation dir> [stamp file]\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failed = 0;
    for (const images::ImageSpec& spec : images::ImageTable()) {
        const QString path = root.filePath(spec.file);
        // QImageWriter does not create missing directories, so the picture's folder is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image = images::RenderImage(spec);
        const QString suffix = QFileInfo(path).suffix().toLower();
        // Keyed and opaque bitmaps carry no alpha, as the program reads them.
        if (spec.key != images::Key::Alpha)
            image = image.convertToFormat(QImage::Format_RGB32);
        // The lower-case suffix names the output format, so a table entry's file name alone
        // decides how it is encoded.
        QImageWriter writer(path, suffix.toLatin1());
        if (!writer.write(image)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            ++failed;
        }
    }
    // The drawn sets are joined into one list so a single loop writes them. They skip the RGB32
    // conversion above and keep their transparency.
    std::vector<std::pair<QString, QImage>> pictures = images::LoginPictures();
    for (auto& picture : images::DrawToolPictures())
        pictures.push_back(std::move(picture));
    for (auto& picture : images::SettingsPictures())
        pictures.push_back(std::move(picture));
    for (auto& picture : images::WebPictures())
        pictures.push_back(std::move(picture));
    for (const auto& [file, image] : pictures) {
        const QString path = root.filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImageWriter writer(path, QFileInfo(path).suffix().toLower().toLatin1());
        if (!writer.write(image)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            ++failed;
        }
    }
    std::vector<std::pair<QString, QByteArray>> files = images::Animations();
    for (auto& sound : images::Sounds())
        files.push_back(std::move(sound));
    for (const auto& [file, bytes] : files) {
        const QString path = root.filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        // A short write counts as a failure just like a file that cannot be opened.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failed;
        }
    }
    // A run with failures leaves the stamp file untouched, so a stamp from an earlier run keeps
    // its old time and content.
    if (argc > 2 && failed == 0) {
        QFile stamp(QString::fromLocal8Bit(argv[2]));
        if (stamp.open(QIODevice::WriteOnly))
            stamp.write(QByteArray::number(static_cast<qlonglong>(images::ImageTable().size())));
    }
    return failed == 0 ? 0 : 1;
}
