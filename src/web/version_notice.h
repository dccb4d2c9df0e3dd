#pragma once
// The version notice the login window checks before login: the address of
// the dealer's version answer, the reading of that answer (outside bytes)
// and the release-notes page made from it. The answer and the page live in
// the data folder; the installation is read-only. UI thread (the file steps).

#include <QByteArray>
#include <QString>

#include <string_view>

namespace versionnotice {

// The download's request type, which the login window gets back as lParam.
constexpr int kVersionRequestType = 102;
// A version answer is a few KB of release notes; anything larger is refused.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

struct VersionAnswer {
    QString version;
    QString comment;
    QString url;
    int force = 0;
};

// "<link>/queryVersion?plat_type_key=zeva2&company_id=<companyId>".
QString VersionQueryUrl(const QString& link, const QString& companyId);

// The answer: it begins with {"code":"success", parses as JSON and its
// "data" is an object. isForce is read by jsonfields::LenientInt (a text's
// leading digits; absent or not a number: 0); version, comment and url are
// its UTF-8 texts. False leaves
// out untouched. Pure: no files, no globals.
bool ReadVersionAnswer(std::string_view bytes, VersionAnswer& out);

// The release-notes page (UTF-8, no byte-order mark): version and comment
// HTML-escaped, then each CR LF of the comment a "<p/>".
QByteArray BuildVersionPage(const QString& version, const QString& comment);

// config/MsgVersion.txt and updateInfo.html in the data folder.
QString VersionAnswerFile();
QString VersionPageFile();

// force := 0; false unless type is kVersionRequestType and the answer file
// exists. The file is removed as soon as it is read, whatever follows. On
// success the page is written and `page` is its absolute path; false, with
// the outputs untouched, when the answer is refused or the page cannot be
// written.
bool ParseVersionInfo(int type, QString& version, QString& page, QString& url, int& force);

}  // namespace versionnotice
