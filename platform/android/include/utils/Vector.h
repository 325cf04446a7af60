// android::Vector<T>: a growable array (over std::vector). Indices are ssize_t; index-returning
// calls give a negative status on failure.
#pragma once
#include <sys/types.h>

#include <vector>

#include <utils/Errors.h>

namespace android {

template <class TYPE>
class Vector {
public:
    Vector() = default;

    size_t size() const { return mItems.size(); }
    bool isEmpty() const { return mItems.empty(); }
    size_t capacity() const { return mItems.capacity(); }
    // reserve only grows, so a smaller n leaves the capacity as it is; the capacity returned may
    // exceed n.
    ssize_t setCapacity(size_t n) { mItems.reserve(n); return static_cast<ssize_t>(mItems.capacity()); }
    void clear() { mItems.clear(); }

    const TYPE* array() const { return mItems.data(); }
    TYPE* editArray() { return mItems.data(); }
    // Goes through at(), so a bad index throws std::out_of_range rather than returning a status.
    const TYPE& operator[](size_t index) const { return mItems.at(index); }
    const TYPE& itemAt(size_t index) const { return mItems.at(index); }
    TYPE& editItemAt(size_t index) { return mItems.at(index); }
    // The vector must not be empty here, because back() on an empty std::vector is undefined.
    const TYPE& top() const { return mItems.back(); }
    TYPE& editTop() { return mItems.back(); }

    // Appends and returns the new item's index.
    ssize_t add(const TYPE& item) { mItems.push_back(item); return static_cast<ssize_t>(mItems.size() - 1); }
    // Appends a value-initialised item and returns its index.
    ssize_t add() { mItems.emplace_back(); return static_cast<ssize_t>(mItems.size() - 1); }
    void push(const TYPE& item) { mItems.push_back(item); }
    void push_back(const TYPE& item) { mItems.push_back(item); }
    // Shifts every existing item up by one, so its cost grows with the size.
    void push_front(const TYPE& item) { mItems.insert(mItems.begin(), item); }
    // Does nothing on an empty vector.
    void pop() { if (!mItems.empty()) mItems.pop_back(); }
    // An index equal to size() appends; numItems copies are inserted, so insertAt(x, 2, 3) on
    // [a,b,c] gives [a,b,x,x,x,c] and returns 2.
    ssize_t insertAt(const TYPE& item, size_t index, size_t numItems = 1) {
        if (index > mItems.size()) return BAD_INDEX;
        mItems.insert(mItems.begin() + index, numItems, item);
        return static_cast<ssize_t>(index);
    }
    ssize_t replaceAt(const TYPE& item, size_t index) {
        if (index >= mItems.size()) return BAD_INDEX;
        mItems[index] = item;
        return static_cast<ssize_t>(index);
    }
    // Removes count items from index; returns index, or BAD_INDEX when the range is outside.
    ssize_t removeItemsAt(size_t index, size_t count = 1) {
        // index is subtracted before count is compared, so index + count cannot overflow: with
        // size 5, (3,2) removes the last two items and (3,3) gives BAD_INDEX, while (5,0) succeeds
        // and removes nothing.
        if (index > mItems.size() || count > mItems.size() - index) return BAD_INDEX;
        mItems.erase(mItems.begin() + index, mItems.begin() + index + count);
        return static_cast<ssize_t>(index);
    }
    ssize_t removeAt(size_t index) { return removeItemsAt(index); }

    typedef typename std::vector<TYPE>::iterator iterator;
    typedef typename std::vector<TYPE>::const_iterator const_iterator;
    // Any insertion or removal may invalidate these iterators.
    iterator begin() { return mItems.begin(); }
    iterator end() { return mItems.end(); }
    const_iterator begin() const { return mItems.begin(); }
    const_iterator end() const { return mItems.end(); }

private:
    std::vector<TYPE> mItems;
};

}  // namespace android
