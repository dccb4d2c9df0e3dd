/*
 * Turns a start link into login fields. ParseCommandLine hands the arguments to ParseParam, which
 * strips the link prefix, decrypts a body that holds no '&' and lets ReadPairs store the known
 * keys in the members. Link text passes through RedactLinkForLog or RedactPairs before it is
 * logged. The members keep their values between calls, so a later link changes only the keys it
 * carries.
 */
#include "app/url_link/web_protocol_command_line.h"

#include "app/common/common_helpers.h"
#include "app/crypto/aes.h"
#include "app/crypto/crypto_keys.h"
#include "app/log/log_writer.h"

#include <cstdio>

namespace {

struct PairKey {
    const char* prefix;
    QString CWebProtocolCommandLineInfo::*member;
};

// No prefix here is the start of another, so the order of the rows does not matter.
const PairKey kPairKeys[] = {
    {"pwd=", &CWebProtocolCommandLineInfo::m_strPassword},
    {"login_name=", &CWebProtocolCommandLineInfo::m_strLoginName},
    {"lang=", &CWebProtocolCommandLineInfo::m_strLanguage},
    {"account_type=", &CWebProtocolCommandLineInfo::m_strAccountType},
    {"token=", &CWebProtocolCommandLineInfo::m_strToken},
};

QString StripLeading(QString text, QChar c)
{
    int i = 0;
    while (i < text.size() && text.at(i) == c)
        ++i;
    return text.mid(i);
}

// The text after the prefix with its leading '/' and then '?' removed.
QString LinkBody(const QString& param)
{
    // The caller must have checked the prefix. It is 12 characters long and sizeof counts the
    // closing zero as a 13th, hence the minus one.
    return StripLeading(StripLeading(param.mid(int(sizeof(kUrlLinkPrefix)) - 1), u'/'), u'?');
}

// Redacts after decoding: pages separate pairs with "&amp;" as well, and a
// split on '&' alone would leave "amp;pwd=..." in clear.
QString RedactPairs(QString text)
{
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList pairs = text.split(u'&');
    for (QString& pair : pairs) {
        // The password and the login token are secrets: never in the log.
        if (pair.startsWith(QLatin1String("pwd=")))
            pair = QStringLiteral("pwd=***");
        else if (pair.startsWith(QLatin1String("token=")))
            pair = QStringLiteral("token=***");
    }
    return pairs.join(u'&');
}

}  // namespace

QString RedactLinkForLog(const QString& param)
{
    if (!param.startsWith(QLatin1String(kUrlLinkPrefix)))
        return param;
    const QString body = LinkBody(param);
    // LinkBody cuts only from the front, so the difference in size is the length of the head.
    const QString head = param.left(param.size() - body.size());
    // ParseParam uses the same test to tell an encrypted body from a plain one.
    if (!body.contains(u'&'))
        return head + (body.isEmpty() ? QString() : QStringLiteral("<encrypted>"));
    return head + RedactPairs(body);
}

void CWebProtocolCommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        ParseParam(arguments.at(i), false, i + 1 == arguments.size());
}

void CWebProtocolCommandLineInfo::ParseParam(const QString& param, bool flag, bool last)
{
    WriteLogText(1, QStringLiteral("ParseParam...param=%1,flag=%2,last=%3")
                        .arg(RedactLinkForLog(param))
                        .arg(flag ? 1 : 0)
                        .arg(last ? 1 : 0));
    if (param.isEmpty())
        return;
    if (!param.startsWith(QLatin1String(kUrlLinkPrefix))) {
        std::fputs("**** Command Line Param ERROR.\r\n", stderr);
        return;
    }
    WriteLogText(1, QStringLiteral("ParseParam... bRgsLogin"));
    m_bValid = 1;

    QString text = LinkBody(param);
    if (!text.contains(u'&')) {
        WriteLogText(1, QStringLiteral("ParseParam... before decrypt src="));
        const AES decryptor(GetCryptoKeys().linkKey);
        // Only the text up to the first zero byte counts (the GBK reader stops there).
        text = StringToCString(DecryptHexString(decryptor, text.toStdString()).value_or(std::string()));
        // A line break left at the end would become part of the last value.
        while (text.endsWith(u'\n'))
            text.chop(1);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        WriteLogText(1, QStringLiteral("ParseParam... after decrypt dst=") + RedactPairs(text));
    }
    ReadPairs(text);
    // Judged on the members, so a login name or password kept from an earlier link counts too.
    m_bValid = (!m_strLoginName.isEmpty() && !m_strPassword.isEmpty()) ? 1 : 0;
}

void CWebProtocolCommandLineInfo::ReadPairs(const QString& text)
{
    // Nothing is read without a '&', or when the text starts with one.
    const int first = text.indexOf(u'&');
    if (first <= 0)
        return;
    QString rest = text;
    while (!rest.isEmpty()) {
        const int amp = rest.indexOf(u'&');
        const QString pair = amp < 0 ? rest : rest.left(amp);
        for (const PairKey& key : kPairKeys) {
            const QLatin1String prefix(key.prefix);
            if (pair.startsWith(prefix)) {
                // An empty value is stored as well: "lang=" clears the default language. When a
                // key is repeated, the last one wins.
                this->*key.member = pair.mid(prefix.size());
                break;
            }
        }
        rest = amp < 0 ? QString() : rest.mid(amp + 1);
    }
}
