/*
 * Keeps the working formula records and their copies in two lists that own them. Both adders go
 * through AddTo, which keeps names unique within a list. One mutex guards both lists, but only for
 * the length of a single call, so a find followed by an add is not one atomic step.
 */
#include "formula/store/formula_catalogue.h"

#include <QMutexLocker>

#include <algorithm>

namespace formula {

// The caller holds mutex_ and passes a non-null record. A replaced name moves to the end: adding B
// to A, B, C leaves A, C, B.
void FormulaCatalogue::AddTo(std::vector<std::unique_ptr<CFormularContent>>& list,
                             std::unique_ptr<CFormularContent> record)
{
    const QString name = record->name;
    std::erase_if(list, [&](const auto& r) { return r->name == name; });
    list.push_back(std::move(record));
}

void FormulaCatalogue::AddFormular(std::unique_ptr<CFormularContent> record)
{
    if (!record)
        return;
    QMutexLocker lock(&mutex_);
    AddTo(formulas_, std::move(record));
}

bool FormulaCatalogue::DeleteFormular(const QString& name)
{
    QMutexLocker lock(&mutex_);
    const auto it = std::find_if(formulas_.begin(), formulas_.end(), [&](const auto& r) { return r->name == name; });
    if (it == formulas_.end())
        return false;
    // Destroys the record, so pointers to it must be dropped first; a copy of the same name stays
    // in copies_.
    formulas_.erase(it);
    return true;
}

void FormulaCatalogue::AddFormularCopy(std::unique_ptr<CFormularContent> record)
{
    if (!record)
        return;
    QMutexLocker lock(&mutex_);
    AddTo(copies_, std::move(record));
}

CFormularContent* FormulaCatalogue::FindFormular(const QString& name) const
{
    QMutexLocker lock(&mutex_);
    for (const auto& r : formulas_) {
        if (r->name == name)
            return r.get();
    }
    return nullptr;
}

int FormulaCatalogue::Count() const
{
    QMutexLocker lock(&mutex_);
    return static_cast<int>(formulas_.size());
}

void FormulaCatalogue::ForEach(const std::function<void(CFormularContent&)>& fn) const
{
    // The mutex is not recursive: fn must not call back into the catalogue, or it deadlocks.
    QMutexLocker lock(&mutex_);
    for (const auto& r : formulas_)
        fn(*r);
}

void FormulaCatalogue::ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const
{
    QMutexLocker lock(&mutex_);
    for (const auto& r : copies_)
        fn(*r);
}

std::vector<CFormularContent*> FormulaCatalogue::Snapshot() const
{
    // Held only while the pointers are gathered, so a caller may use the catalogue during its
    // walk, as long as it removes no record still to be visited.
    QMutexLocker lock(&mutex_);
    std::vector<CFormularContent*> out;
    out.reserve(formulas_.size());
    for (const auto& r : formulas_)
        out.push_back(r.get());
    return out;
}

void FormulaCatalogue::Clear()
{
    QMutexLocker lock(&mutex_);
    formulas_.clear();
    copies_.clear();
}

FormulaCatalogue& GetFormulaCatalogue()
{
    static FormulaCatalogue catalogue;
    return catalogue;
}

}  // namespace formula
