#pragma once
// What the formula tree and exchange dialog tests share: scripted actions
// on every dialog a call opens, formulas with categories and flags in the
// list, the kind-0 category list set for one test, and the tree dumped as
// text with item colours.
#include "dialogs/indicator/formula_tree.h"
#include "formula/formula_texts.h"
#include "formula/store/formula_categories.h"
#include "tests/src/dialogs/indicator/chart_setting_test_support.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <deque>
#include <functional>
#include <optional>

namespace dialogs_test {

// Runs the next scripted action on each dialog as it shows (an unscripted
// one is rejected, so a failing test cannot hang) and keeps the shown
// dialogs' object names.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QDialog*)>;

    ModalScript() { qApp->installEventFilter(this); }
    ~ModalScript() override { qApp->removeEventFilter(this); }

    std::deque<Action> actions;
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        shown << dialog->objectName();
        Action act = [](QDialog* d) { d->reject(); };
        if (!actions.empty()) {
            act = std::move(actions.front());
            actions.pop_front();
        }
        QTimer::singleShot(0, dialog, [dialog, act] { act(dialog); });
        return false;
    }
};

inline void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

// A formula as the tree tests list it.
struct TreeFormula {
    const char* name;
    const char* category = "";
    bool favourite = false;
    bool mainChart = false;
    bool builtIn = false;
};

// Formulas, the category list and the formula texts for one test; the
// category list is rebuilt from the formulas afterwards.
class FormulaTreeFixture {
public:
    FormulaTreeFixture()
    {
        SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    }
    ~FormulaTreeFixture()
    {
        m_formulas.reset();
        formula::RefreshFormularCategories();
        SetFormulaTextLookup({});
    }
    FormulaTreeFixture(const FormulaTreeFixture&) = delete;
    FormulaTreeFixture& operator=(const FormulaTreeFixture&) = delete;

    // Description: the name in lower case; a source that passes the test.
    CFormularContent* AddFormula(const TreeFormula& f)
    {
        CFormularContent* record = m_formulas->Add(QString::fromUtf8(f.name), 0);
        record->description = record->name.toLower();
        record->category = QString::fromUtf8(f.category);
        record->source = QStringLiteral("A:CLOSE;");
        record->fixed.showInKLineStrip = f.favourite ? 1 : 0;
        record->fixed.drawOnMainChart = f.mainChart ? 1 : 0;
        record->fixed.isSystem = f.builtIn ? 1 : 0;
        return record;
    }
    // Also removed after the test.
    void Forget(const QString& name) { m_formulas->Forget(name); }

    static void SetCategories(const QStringList& names)
    {
        for (const QString& name : formula::FormularCategories(0))
            formula::RemoveFormularCategory(name, 0);
        for (const QString& name : names)
            formula::AddFormularCategory(name, 0);
    }

    // "text #rrggbb"-style lines (the COLORREF as six hex digits), children
    // indented by two spaces.
    static QStringList Dump(const QTreeWidget& tree)
    {
        QStringList lines;
        auto line = [](const QTreeWidgetItem* item, const QString& indent) {
            return indent + item->text(0) + QStringLiteral(" #") +
                   QString::number(CKlineColorTreeCtrl::ItemColor(item), 16).rightJustified(6, QLatin1Char('0'));
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = tree.topLevelItem(i);
            lines << line(top, QString());
            for (int c = 0; c < top->childCount(); ++c)
                lines << line(top->child(c), QStringLiteral("  "));
        }
        return lines;
    }

    static QTreeWidgetItem* FindItem(const QTreeWidget& tree, const QString& name)
    {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
            const CFormularContent* record = CKlineTreeCtl::Record(*it);
            if (record && record->name == name)
                return *it;
        }
        return nullptr;
    }

    QString AllText() const { return LoadLangString(CKlineTreeCtl::kTextDefaultCategory); }
    QString FavouriteSuffix() const
    {
        return QStringLiteral("（") + LoadLangString(CKlineTreeCtl::kTextFavourite) + QStringLiteral("）");
    }

private:
    // Built first: the texts the tree reads.
    LanguageScope m_texts{0};
    std::optional<FormulaListScope> m_formulas{std::in_place};
};

}  // namespace dialogs_test
