#pragma once
// Fills every field of a record with a distinct value (numbers counting up,
// texts "t<n>" with a non-ASCII letter, lists of two), so a round trip that
// drops, swaps or truncates any field shows.
#include <QString>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

class RecordFiller {
public:
    template <class T>
    void operator()(T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            v = true;
        else if constexpr (std::is_floating_point_v<T>)
            v = 0.25 + static_cast<double>(++n_);
        else if constexpr (std::is_integral_v<T>)
            v = static_cast<T>(++n_);
        else
            T::Fields(v, *this);
    }
    template <class T, std::size_t N>
    void operator()(std::array<T, N>& a)
    {
        for (T& v : a)
            (*this)(v);
    }
    void Text(QString& s, std::size_t limit)
    {
        s = QStringLiteral("t%1é").arg(++n_).left(static_cast<qsizetype>(limit / 2));
    }
    template <std::size_t N>
    void Texts(std::array<QString, N>& a, std::size_t limit)
    {
        for (QString& s : a)
            Text(s, limit);
    }
    template <class T>
    void List(std::vector<T>& items, uint32_t)
    {
        items.resize(2);
        for (T& item : items)
            (*this)(item);
    }
    template <class T>
    void ShortList(std::vector<T>& items, uint16_t limit)
    {
        List(items, limit);
    }

private:
    int n_ = 0;
};

template <class T>
T FilledRecord()
{
    T record{};
    RecordFiller filler;
    filler(record);
    return record;
}
