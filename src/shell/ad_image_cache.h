#pragma once
// CAdImageCache: which advertisement shows at a place of the interface
// (100 the login window, 101 the title bar's strip) and where its picture
// lies on disk, and the login-source switch ([source] LoginEnable). Nothing
// in this installation fills the tables, so no advertisement shows; the
// records are outside input and only ever choose a file name of our own.
// Qt Core only; UI thread.
#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

struct AdRecord {
    QByteArray link;
    QByteArray text;
    QByteArray imageAddress;  // only its extension is used
};

class CAdImageCache {
public:
    static constexpr int kLoginPosition = 100;
    static constexpr int kTopStripPosition = 101;
    using Table = std::map<int, std::vector<AdRecord>>;

    // Table A: position 100 on any account, every other position on a real
    // one; table B: the other positions on a demo account.
    void SetTables(Table a, Table b);

    // Creates the picture folder; when the table has a record for the
    // position, the first one's text and link (empty unless http or https:
    // an advertisement never opens a file or another scheme) and our file
    // name for it. Without one the results keep what the caller passed.
    void GetAd(int position, int demo, QString& text, QString& link, QString& path) const;

    // The picture folder: "ad/" under the data directory, with trailing '/'.
    static QString Folder();
    // The local file name: "<position>(demo).<ext>" for 101 on demo, else
    // "<position>.<ext>"; ext is the address's last suffix when it is one of
    // png, gif, jpg, bmp (any case), else png.
    static QString FileName(int position, int demo, const QByteArray& imageAddress);
    // Whether link is an http or https address with a host.
    static bool IsWebLink(const QByteArray& link);
    // Whether path names a file directly inside Folder().
    static bool IsInFolder(const QString& path);

private:
    Table m_tableA;
    Table m_tableB;
};

// The process's cache, made on first use.
CAdImageCache* GetAdImageCache();

// [source] LoginEnable of the installation's config/ziver.ini (default 0),
// kept as the process's login-source flag.
bool ReadLoginEnable();
bool LoginSourceEnabled();
