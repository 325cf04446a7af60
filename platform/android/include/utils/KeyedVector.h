// android::KeyedVector<K, V>: a map kept as a vector sorted by key. DefaultKeyedVector returns a
// default value (for example null) for a missing key.
#pragma once
#include <sys/types.h>

#include <utils/SortedVector.h>
#include <utils/TypeHelpers.h>

namespace android {

template <typename KEY, typename VALUE>
class KeyedVector {
public:
    KeyedVector() = default;

    size_t size() const { return mVector.size(); }
    bool isEmpty() const { return mVector.isEmpty(); }
    void clear() { mVector.clear(); }

    // Binary search through SortedVector::indexOf; the result is NAME_NOT_FOUND, which is
    // negative, when no pair with this key is stored.
    ssize_t indexOfKey(const KEY& key) const { return mVector.indexOf(pair_t(key)); }
    // The value of the key; the key must be present.
    const VALUE& valueFor(const KEY& key) const { return mVector.itemAt(indexOfKey(key)).value; }
    const KEY& keyAt(size_t index) const { return mVector.itemAt(index).key; }
    const VALUE& valueAt(size_t index) const { return mVector.itemAt(index).value; }
    const VALUE& operator[](size_t index) const { return valueAt(index); }
    VALUE& editValueAt(size_t index) { return mVector.editItemAt(index).value; }

    // SortedVector::add overwrites a stored pair that compares equal instead of inserting a second
    // one, so the keys stay unique; the result is the pair's index.
    ssize_t add(const KEY& key, const VALUE& value) { return mVector.add(pair_t(key, value)); }
    // Same as add, so a missing key is inserted rather than rejected.
    ssize_t replaceValueFor(const KEY& key, const VALUE& value) { return add(key, value); }
    // The range check returns BAD_INDEX before editItemAt, whose at() would throw for an
    // out-of-range index.
    ssize_t replaceValueAt(size_t index, const VALUE& value) {
        if (index >= size()) return BAD_INDEX;
        mVector.editItemAt(index).value = value;
        return static_cast<ssize_t>(index);
    }
    ssize_t removeItem(const KEY& key) { return mVector.remove(pair_t(key)); }
    // BAD_INDEX and nothing removed when index + count runs past the end.
    ssize_t removeItemsAt(size_t index, size_t count = 1) { return mVector.removeItemsAt(index, count); }

private:
    typedef key_value_pair_t<KEY, VALUE> pair_t;
    SortedVector<pair_t> mVector;
};

template <typename KEY, typename VALUE>
class DefaultKeyedVector : public KeyedVector<KEY, VALUE> {
public:
    explicit DefaultKeyedVector(const VALUE& defValue = VALUE()) : mDefault(defValue) {}
    // Hides the base valueFor rather than overriding it, so a call through a KeyedVector reference
    // still needs the key to be present.
    const VALUE& valueFor(const KEY& key) const {
        ssize_t i = this->indexOfKey(key);
        return i >= 0 ? KeyedVector<KEY, VALUE>::valueAt(i) : mDefault;
    }

private:
    VALUE mDefault;
};

}  // namespace android
