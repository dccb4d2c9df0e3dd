#pragma once
// The command line of the client's own URL scheme: the dealer's pages start
// the client with a link that carries the login fields, either as a plain
// query or as one AES-encrypted hexadecimal block.

#include <QString>
#include <QStringList>

inline constexpr char kUrlSchemeName[] = "qvqmr7";
inline constexpr char kUrlLinkPrefix[] = "qvqmr7://rgs";

class CWebProtocolCommandLineInfo {
public:
    // Parses one command-line parameter into the members; later links
    // overwrite the keys they hold. flag and last are only logged.
    void ParseParam(const QString& param, bool flag, bool last);
    // Every argument after the program name, in order.
    void ParseCommandLine(const QStringList& arguments);

    QString m_strPassword;
    QString m_strLoginName;
    QString m_strLanguage = QStringLiteral("zh_CN");
    QString m_strAccountType = QStringLiteral("real");
    QString m_strToken;
    int m_bValid = 0;

private:
    void ReadPairs(const QString& text);
};

// The parameter as it may be logged: the password value and an encrypted
// block are left out.
QString RedactLinkForLog(const QString& param);
