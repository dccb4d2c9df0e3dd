#pragma once
// A throwaway self-signed certificate made in the test (never kept on disk).
#include <QByteArray>
#include <QString>

struct TestCertificate {
    QByteArray certificatePem;
    QByteArray keyPem;
};

// EC P-256 key, valid for a day, subject alternative names as given
// (for example "IP:127.0.0.1,DNS:localhost").
TestCertificate MakeTestCertificate(const QString& commonName, const QString& altNames);
