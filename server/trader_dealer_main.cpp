// trader-dealer: the demo dealer on loopback.
//   trader-dealer --data DIR [--ports 0] [--extra-products N]
//                                                 serve; "ready" once listening
//   trader-dealer --data DIR --create-account [--phone N]
//   trader-dealer --data DIR --publish-client-files INSTALL_DIR
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealer_settings.h"
#include "server/dealing_core.h"

namespace {

// The signal handler writes to end 1 and the event loop watches end 0. Both stay -1 until main has
// made the pair, which it does before installing the handler.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, locks and allocation are not allowed; write() is. It
// only wakes the event loop, which does the quitting.
void OnSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &b, 1);
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "trader-dealer: %s\n", qPrintable(message));
    return 1;
}

// Call it after the QCoreApplication exists, since applicationDirPath needs one. A products file
// beside the program wins over the path built in at compile time.
QString ProductsPath()
{
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/dealer/products.json");
    return QFileInfo::exists(shipped) ? shipped : QStringLiteral(TRADER_DEALER_PRODUCTS);
}

}  // namespace

// The steps run from cheap to binding: options, settings and secrets first, then the folder lock,
// then the core, then the servers. Each failure returns through Fail with exit code 1, and
// publishing or creating an account ends the run before anything listens.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trader-dealer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo dealer: trade, message, quote and history servers on loopback."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The dealer's data folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portsOption(QStringLiteral("ports"),
                                         QStringLiteral("0: every listener on a port the system chooses."),
                                         QStringLiteral("N"));
    const QCommandLineOption createOption(QStringLiteral("create-account"),
                                          QStringLiteral("Create a demo account and print it once."));
    const QCommandLineOption phoneOption(QStringLiteral("phone"), QStringLiteral("The new account's phone number."),
                                         QStringLiteral("NUMBER"));
    const QCommandLineOption publishOption(QStringLiteral("publish-client-files"),
                                           QStringLiteral("Write the key and certificate a terminal needs into DIR."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption extraProductsOption(
        QStringLiteral("extra-products"),
        QStringLiteral("Add N generated currency pairs (0 to %1), open every day.").arg(dealer::kMaxGeneratedPairs),
        QStringLiteral("N"));
    parser.addOptions({dataOption, portsOption, createOption, phoneOption, publishOption, extraProductsOption});
    parser.process(app);

    if (!parser.isSet(dataOption)) return Fail(QStringLiteral("--data DIR is required"));
    const QString dataDir = QDir(parser.value(dataOption)).absolutePath();
    if (!platform::MakeOwnerOnlyDir(dataDir)) return Fail(QStringLiteral("cannot create %1").arg(dataDir));
    QString error;
    dealer::DealerSettings settings;
    if (!dealer::ReadDealerSettings(dataDir, &settings, &error)) return Fail(error);
    if (parser.isSet(portsOption)) {
        if (parser.value(portsOption) != QLatin1String("0"))
            return Fail(QStringLiteral("--ports takes 0 (ports of the system's choice)"));
        settings.ports = dealer::DealerPorts::Ephemeral();
    }
    int generatedPairs = 0;
    if (parser.isSet(extraProductsOption)) {
        bool ok = false;
        // toInt gives 0 for text such as "abc" as well as for "0"; only ok tells them apart.
        generatedPairs = parser.value(extraProductsOption).toInt(&ok);
        if (!ok || generatedPairs < 0 || generatedPairs > dealer::kMaxGeneratedPairs)
            return Fail(QStringLiteral("--extra-products takes a number from 0 to %1").arg(dealer::kMaxGeneratedPairs));
    }
    if (!dealer::EnsureSecrets(dataDir, &error)) return Fail(error);

    // Done before the lock is taken, so files can be published while a dealer serves this folder.
    // Together with --create-account, the run goes on to create the account.
    if (parser.isSet(publishOption)) {
        if (!dealer::PublishClientFiles(dataDir, parser.value(publishOption), &error)) return Fail(error);
        if (!parser.isSet(createOption)) return 0;
    }

    // One dealer per data folder.
    QLockFile lock(platform::JoinPath(dataDir, QStringLiteral("dealer.lock")));
    // Zero means the lock does not go stale with age. With the default of 30 seconds, a second
    // dealer could take the folder from one that has been serving longer. The lock is declared
    // before the core and so is released after it.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) return Fail(QStringLiteral("another dealer uses %1").arg(dataDir));

    dealer::DealerCore::Options options;
    options.dataDir = dataDir;
    options.productsPath = ProductsPath();
    options.generatedPairs = generatedPairs;
    options.scryptCost = settings.scrypt;
    options.demoDeposit = settings.demoDeposit;
    options.lockout = settings.lockout;
    dealer::DealerCore core(options);
    if (!core.Open(&error)) return Fail(error);

    // The lock is already held here, so an account cannot be created this way while a dealer is
    // serving the folder. Without --phone the number is empty.
    if (parser.isSet(createOption)) {
        uint32_t account = 0;
        QByteArray password;
        if (!core.CreateAccount(parser.value(phoneOption).toStdString(), 0, &account, &password, &error))
            return Fail(error);
        std::printf("account=%u password=%s\n", account, password.constData());
        std::fflush(stdout);
        return 0;
    }

    // Declared after the core it uses, so it is destroyed before it.
    dealer::DealerServer server(core, settings.limits);
    if (!server.Start(dataDir, settings.ports, &error)) return Fail(error);

    // If no pair can be made, no handler is installed, and SIGTERM and SIGINT keep their default
    // effect of ending the process.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
    }
    // Printed once the servers have started and the handlers are in place, so a script that waits
    // for this line can connect or send SIGTERM. The flush matters because stdout into a pipe is
    // held back in a buffer.
    std::printf("ready\n");
    std::fflush(stdout);
    const int rc = app.exec();
    core.Close();
    return rc;
}
