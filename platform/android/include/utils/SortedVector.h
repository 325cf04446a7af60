// android::SortedVector<T>: items kept in ascending order (operator<), no two equal items.
#pragma once
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include <utils/Errors.h>

namespace android {

template <class TYPE>
class SortedVector {
public:
    SortedVector() = default;

    size_t size() const { return mItems.size(); }
    bool isEmpty() const { return mItems.empty(); }
    void clear() { mItems.clear(); }
    const TYPE* array() const { return mItems.data(); }
    const TYPE& operator[](size_t index) const { return mItems.at(index); }
    const TYPE& itemAt(size_t index) const { return mItems.at(index); }
    TYPE& editItemAt(size_t index) { return mItems.at(index); }

    // Index of the item equal to `item`, or NAME_NOT_FOUND.
    ssize_t indexOf(const TYPE& item) const {
        auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
        if (it == mItems.end() || item < *it) return NAME_NOT_FOUND;
        return it - mItems.begin();
    }
    // Index where `item` is or would be inserted.
    size_t orderOf(const TYPE& item) const {
        return std::lower_bound(mItems.begin(), mItems.end(), item) - mItems.begin();
    }
    // Inserts the item in order, replacing an equal one; returns its index.
    ssize_t add(const TYPE& item) {
        auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
        if (it != mItems.end() && !(item < *it)) {
            *it = item;
        } else {
            it = mItems.insert(it, item);
        }
        return it - mItems.begin();
    }
    // Removes the item equal to `item`; returns its former index or NAME_NOT_FOUND.
    ssize_t remove(const TYPE& item) {
        ssize_t index = indexOf(item);
        if (index >= 0) mItems.erase(mItems.begin() + index);
        return index;
    }
    ssize_t removeItemsAt(size_t index, size_t count = 1) {
        if (index > mItems.size() || count > mItems.size() - index) return BAD_INDEX;
        mItems.erase(mItems.begin() + index, mItems.begin() + index + count);
        return static_cast<ssize_t>(index);
    }
    ssize_t removeAt(size_t index) { return removeItemsAt(index); }

    typedef typename std::vector<TYPE>::const_iterator const_iterator;
    const_iterator begin() const { return mItems.begin(); }
    const_iterator end() const { return mItems.end(); }

private:
    std::vector<TYPE> mItems;
};

}  // namespace android
