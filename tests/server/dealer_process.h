#pragma once
// trader-dealer started as a program on a temporary folder, on ports of the
// system's choice, with the least scrypt cost.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "server/dealer_secrets.h"
#include "tests/support/dealer_admin_post.h"
#include "server/dealer_server.h"

namespace dealer::test {

class DealerProcess {
public:
    DealerProcess()
    {
        QFile ini(dir_.filePath(QStringLiteral("dealer.ini")));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[security]\nscrypt_n=1024\n");
    }
    ~DealerProcess() { Kill(); }

    static QString Program() { return QStringLiteral(TRADER_INSTALL_TREE "/trader-dealer"); }
    QString dir() const { return dir_.path(); }
    QString certificate() const { return dir_.filePath(QStringLiteral("secrets/tls_cert.pem")); }

    // Returns false when it did not say "ready" in time. `extra`: further
    // options of the dealer.
    bool Start(const QStringList& extra = {})
    {
        QFile::remove(dir_.filePath(QStringLiteral("ports.json")));
        process_.setProgram(Program());
        process_.setArguments(QStringList{QStringLiteral("--data"), dir_.path(), QStringLiteral("--ports"),
                                          QStringLiteral("0")} + extra);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains("ready\n")) {
            if (!process_.waitForReadyRead(20000)) return false;
            out += process_.readAllStandardOutput();
        }
        return DealerServer::ReadPortsJson(dir_.path(), &ports_);
    }

    void Kill()
    {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }

    // account=N password=P, parsed.
    bool CreateAccount(QString* account, QString* password)
    {
        QProcess p;
        p.start(Program(), {QStringLiteral("--data"), dir_.path(), QStringLiteral("--create-account")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 2 || !parts[0].startsWith(QLatin1String("account=")) ||
            !parts[1].startsWith(QLatin1String("password=")))
            return false;
        *account = parts[0].mid(8);
        *password = parts[1].mid(9);
        return true;
    }

    const DealerPorts& ports() const { return ports_; }

    // POST /admin/<action> with a JSON body and the admin token; the HTTP
    // status, 0 when there was no answer within 10 s.
    int Admin(const QString& action, const QJsonObject& body) const
    {
        return PostDealerAdmin(ports_.admin, dir(), action, body);
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    DealerPorts ports_;
};

}  // namespace dealer::test
