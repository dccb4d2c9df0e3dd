#pragma once
// The formula lists of the bar store: the user's formula records in insertion
// order, and the untouched copies made when they are loaded. The bar store
// (CKLineData) reaches them through bar_store_formulas.h. Records are owned
// here; a pointer returned by FindFormular stays valid until a record of the
// same name replaces it, it is deleted or the list is cleared.

#include "formula/records/formular_content.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace formula {

class FormulaCatalogue {
public:
    // Replaces (and deletes) a record of the same name, then appends. Null is
    // ignored.
    void AddFormular(std::unique_ptr<CFormularContent> record);
    void AddFormularCopy(std::unique_ptr<CFormularContent> record);
    // First record whose name equals `name` (case-sensitive), or null.
    CFormularContent* FindFormular(const QString& name) const;
    // Removes and deletes the record called `name`; false when none.
    bool DeleteFormular(const QString& name);

    int Count() const;
    // Visits the records in list order under the lock.
    void ForEach(const std::function<void(CFormularContent&)>& fn) const;
    // Visits the untouched copies (as loaded) in their order under the lock.
    void ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const;
    std::vector<CFormularContent*> Snapshot() const;
    void Clear();

private:
    static void AddTo(std::vector<std::unique_ptr<CFormularContent>>& list,
                      std::unique_ptr<CFormularContent> record);

    mutable QMutex mutex_;
    std::vector<std::unique_ptr<CFormularContent>> formulas_;
    std::vector<std::unique_ptr<CFormularContent>> copies_;
};

FormulaCatalogue& GetFormulaCatalogue();

}  // namespace formula
