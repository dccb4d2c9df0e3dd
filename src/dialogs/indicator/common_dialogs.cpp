/*
 * Routes each colour, font and file question through `Dialogs()`, which hands out the replacement
 * set for tests or else the Qt implementation. The free functions at the end only forward, so a
 * replacement takes effect from the next call on. The implementation keeps one rule for its in-out
 * arguments: they are written only once the user has accepted.
 */
#include "dialogs/indicator/common_dialogs.h"

#include "dialogs/indicator/font_colour_dialog.h"
#include "platform/colorref_qcolor.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

namespace {

class QtCommonDialogs final : public ICommonDialogs {
public:
    bool PickColour(QWidget* owner, COLORREF& colour) override
    {
        const QColor chosen = QColorDialog::getColor(platform::ToQColor(colour), owner);
        // Cancel comes back as an invalid QColor, and returning here keeps the caller's colour
        // untouched.
        if (!chosen.isValid())
            return false;
        colour = platform::FromQColor(chosen);
        return true;
    }

    bool PickFontAndColour(QWidget* owner, LogFontRecord& font, COLORREF& colour) override
    {
        FontAndColourDialog dialog(font, colour, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        font = dialog.Font();
        colour = dialog.Colour();
        return true;
    }

    QString PickOpenFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                         const QString& initialName) override
    {
        return QFileDialog::getOpenFileName(owner, title, StartPath(startFolder, initialName), filter);
    }

    QString PickSaveFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                         const QString& initialName) override
    {
        // Without this option Qt would ask about replacing an existing file; here that question is
        // left to the caller.
        return QFileDialog::getSaveFileName(owner, title, StartPath(startFolder, initialName), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }

private:
    // With no name the picker opens in the folder; with one the file is proposed too: "data" and
    // "a.xj" give "data/a.xj".
    static QString StartPath(const QString& folder, const QString& name)
    {
        return name.isEmpty() ? folder : QDir(folder).filePath(name);
    }
};

QtCommonDialogs g_qtDialogs;
// Not owned; while it is null, `g_qtDialogs` answers.
ICommonDialogs* g_dialogs = nullptr;

ICommonDialogs& Dialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }

}  // namespace

void SetCommonDialogsForTesting(ICommonDialogs* dialogs) { g_dialogs = dialogs; }

bool PickColour(QWidget* owner, COLORREF& colour) { return Dialogs().PickColour(owner, colour); }

bool PickFontAndColour(QWidget* owner, LogFontRecord& font, COLORREF& colour)
{
    return Dialogs().PickFontAndColour(owner, font, colour);
}

QString PickOpenFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                     const QString& initialName)
{
    return Dialogs().PickOpenFile(owner, title, filter, startFolder, initialName);
}

QString PickSaveFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                     const QString& initialName)
{
    return Dialogs().PickSaveFile(owner, title, filter, startFolder, initialName);
}
