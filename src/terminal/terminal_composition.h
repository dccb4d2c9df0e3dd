#pragma once
// The terminal as a user runs it: every service, router, factory and window
// of the subsystems wired together in this one place, which the program's
// main and the whole-terminal tests both use, so a test drives exactly the
// terminal a user does. Tests may replace a service through the options,
// never by wiring their own copy. One composition at a time; UI thread only.

#include <QString>
#include <QStringList>

#include <memory>

class CMoranteApp;
class IMessageBoxService;

struct TerminalOptions {
    // The installation (what ships; its server lists name the dealer the
    // login reaches and its certificate) and the data folder the terminal
    // writes. Empty keeps the environment's or the default rule; a folder
    // given here holds until the composition is destroyed.
    QString installDir;
    QString dataDir;
    // Answers the message boxes in place of the skinned message box; null
    // keeps the skinned one.
    IMessageBoxService* messageBox = nullptr;
};

class TerminalComposition {
public:
    // Creates the concrete services and registers them.
    explicit TerminalComposition(const TerminalOptions& options = {});
    // Runs Finish when Start ran and Finish did not, then takes every
    // registration back.
    ~TerminalComposition();
    TerminalComposition(const TerminalComposition&) = delete;
    TerminalComposition& operator=(const TerminalComposition&) = delete;

    // The application object's start-up: the hidden main frame and the login
    // window. False when the program is to end without an event loop
    // (another instance took over, the data folder is unusable); Finish
    // follows either way.
    bool Start(const QStringList& arguments);
    // The application object's shut-down; returns the exit code. The module's
    // windows and hub go with it, before the application object does.
    int Finish();

    // The application object between Start and Finish, else null.
    CMoranteApp* App() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_ownInstallDir = false;
    bool m_ownDataDir = false;
};
