#pragma once
// GridRowStore: the grid's per-row arrays. Contiguous like a vector, with a
// gap of free slots kept where the last row was inserted or removed: lists
// that grow at the top (row 1) insert into the gap without moving every row
// below, and reading a row costs one comparison more than a vector.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class GridRowStore {
public:
    std::size_t size() const { return data_.size() - gapLen_; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return data_[i < gap_ ? i : i + gapLen_]; }
    const T& operator[](std::size_t i) const { return data_[i < gap_ ? i : i + gapLen_]; }

    void insert(std::size_t pos, T value)
    {
        if (gapLen_ == 0) {
            const std::size_t extra = std::max<std::size_t>(16, data_.size() / 2);
            gap_ = data_.size();
            data_.resize(data_.size() + extra);
            gapLen_ = extra;
        }
        MoveGap(pos);
        data_[gap_] = std::move(value);
        ++gap_;
        --gapLen_;
    }
    void erase(std::size_t pos)
    {
        MoveGap(pos);
        data_[gap_ + gapLen_] = T();  // what the row held goes now
        ++gapLen_;
    }
    void resize(std::size_t n)
    {
        CloseGap();
        data_.resize(n);
    }
    void resize(std::size_t n, const T& value)
    {
        CloseGap();
        data_.resize(n, value);
    }
    void clear()
    {
        data_.clear();
        gap_ = gapLen_ = 0;
    }

private:
    // The gap to start at logical index pos; the rows between move across it.
    void MoveGap(std::size_t pos)
    {
        // Without free slots nothing moves (and a row must not move onto itself).
        if (gapLen_ != 0 && pos < gap_)
            std::move_backward(data_.begin() + pos, data_.begin() + gap_, data_.begin() + gap_ + gapLen_);
        else if (gapLen_ != 0 && pos > gap_)
            std::move(data_.begin() + gap_ + gapLen_, data_.begin() + pos + gapLen_, data_.begin() + gap_);
        gap_ = pos;
    }
    void CloseGap()
    {
        MoveGap(size());
        data_.resize(gap_);
        gapLen_ = 0;
    }

    std::vector<T> data_;
    std::size_t gap_ = 0;     // first free slot
    std::size_t gapLen_ = 0;  // free slots
};
