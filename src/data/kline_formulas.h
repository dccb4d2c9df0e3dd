#pragma once
// The bar store's way to the formula engine. The store keeps its formula
// operations under their own names, but the lists and the computation are
// the engine's: the engine registers one IKLineFormulas at start-up (tests
// register their own). Without one the operations answer none or false.
// This header only declares the engine's types; the store never needs them
// whole.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFormularContent;  // a formula record, owned by the engine's list
struct IndicatorLines;   // a chart's computed lines, defined by the engine
struct KLineItem;

// One hit of a formula search, copied out of the record.
struct FormulaNameText {
    QString name;
    QString description;
};

class IKLineFormulas {
public:
    virtual ~IKLineFormulas() = default;
    // Takes the record (leaves `formula` empty); a record of the same name is
    // replaced. An empty pointer is ignored.
    virtual void AddFormular(std::unique_ptr<CFormularContent>& formula) = 0;
    virtual void AddFormularCopy(std::unique_ptr<CFormularContent>& formula) = 0;
    virtual CFormularContent* FindFormular(const QString& name) const = 0;
    virtual bool IsFormularNameUsed(const QString& name, const CFormularContent* formula) const = 0;
    virtual bool DeleteFormular(const CFormularContent* formula) = 0;
    virtual CFormularContent* GetFirstUsableFormular() const = 0;
    virtual void SearchFormulars(const QString& text, std::vector<FormulaNameText>& results) const = 0;
    virtual void ForEachFormular(const std::function<void(CFormularContent&)>& fn) const = 0;
    // The copies of the records as the formula file held them when loaded.
    virtual void ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const = 0;
    virtual int FormularCount() const = 0;
    // Reads (load) or writes the user's formula file; false when nothing
    // was read or the file could not be written.
    virtual bool LoadOrSaveFormulars(bool load) = 0;
    virtual void ClearFormulars() = 0;
    virtual bool ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid,
                                 int count, int start, IndicatorLines& result) = 0;
    // A bar array the formulas read changed other than in its newest bar:
    // price columns kept from earlier computations no longer hold.
    virtual void BarsChanged() = 0;
};

// Null unregisters. The registered object must outlive its use.
void RegisterKLineFormulas(IKLineFormulas* formulas);
IKLineFormulas* RegisteredKLineFormulas();
