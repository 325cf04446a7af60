// sp<T>: a strong reference to an object that counts its own references (RefBase, LightRefBase).
#pragma once
#include <cstddef>
#include <utility>

namespace android {

// Declared ahead so that sp can name wp as a friend.
template <typename T>
class wp;

template <typename T>
class sp {
public:
    sp() : m_ptr(nullptr) {}
    // Adds one strong reference and passes this sp's address as its id; the destructor and each
    // reassignment drop it again with the same id.
    sp(T* other) : m_ptr(other) { if (other) other->incStrong(this); }
    sp(const sp<T>& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->incStrong(this); }
    // A move takes over the reference without calling incStrong or decStrong, and leaves the
    // source null.
    sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <typename U>
    sp(U* other) : m_ptr(other) { if (other) static_cast<T*>(other)->incStrong(this); }
    template <typename U>
    sp(const sp<U>& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->incStrong(this); }
    template <typename U>
    sp(sp<U>&& other) : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~sp() { if (m_ptr) m_ptr->decStrong(this); }

    // The new object is incremented before the old one is released, so assigning the object
    // already held (for example with a count of 1) never lets it be destroyed in between.
    sp& operator=(T* other) {
        if (other) other->incStrong(this);
        if (m_ptr) m_ptr->decStrong(this);
        m_ptr = other;
        return *this;
    }
    // Goes through the raw-pointer assignment, whose increment-first order makes self-assignment
    // harmless.
    sp& operator=(const sp<T>& other) { return *this = other.m_ptr; }
    sp& operator=(sp<T>&& other) noexcept {
        if (this != &other) {
            // The old object is released only after both pointers are updated, so code run by its
            // destruction sees this sp already holding the new value.
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) old->decStrong(this);
        }
        return *this;
    }
    template <typename U>
    sp& operator=(const sp<U>& other) { return *this = static_cast<T*>(other.m_ptr); }
    template <typename U>
    sp& operator=(U* other) { return *this = static_cast<T*>(other); }

    // m_ptr is cleared before decStrong, so anything run by the object's destruction sees this sp
    // already empty.
    void clear() {
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old) old->decStrong(this);
    }

    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // Takes over a reference the caller already holds (used by wp::promote).
    void force_set(T* other) { m_ptr = other; }

    // Compares object addresses, not contents.
    template <typename U> bool operator==(const sp<U>& o) const { return m_ptr == o.m_ptr; }
    template <typename U> bool operator!=(const sp<U>& o) const { return m_ptr != o.m_ptr; }
    template <typename U> bool operator<(const sp<U>& o) const { return m_ptr < o.m_ptr; }
    bool operator==(const T* o) const { return m_ptr == o; }
    bool operator!=(const T* o) const { return m_ptr != o; }

private:
    template <typename Y> friend class sp;
    template <typename Y> friend class wp;
    // Either null or an object on which this sp holds one strong reference.
    T* m_ptr;
};

}  // namespace android
