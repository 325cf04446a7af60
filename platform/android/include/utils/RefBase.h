// Reference-counted objects with strong and weak counts, and the weak reference wp<T>.
// An object derived from RefBase is deleted when its last strong reference goes; an object that
// was never strongly referenced is deleted when its last weak reference goes.
#pragma once
#include <atomic>
#include <cstdint>

#include <utils/StrongPointer.h>

namespace android {

class RefBase {
public:
    void incStrong(const void* id) const;
    void decStrong(const void* id) const;
    int32_t getStrongCount() const;

    class weakref_type {
    public:
        RefBase* refBase() const;
        void incWeak(const void* id);
        void decWeak(const void* id);
        // Takes a strong reference if the object is still alive; false when it is gone.
        bool attemptIncStrong(const void* id);
        int32_t getWeakCount() const;
    };

    weakref_type* createWeak(const void* id) const;
    weakref_type* getWeakRefs() const;

protected:
    RefBase();
    virtual ~RefBase();

    // Called when the first strong reference is taken.
    virtual void onFirstRef();
    // Called when the last strong reference goes, just before the object is deleted.
    virtual void onLastStrongRef(const void* id);
    // Called when the last weak reference goes.
    virtual void onLastWeakRef(const void* id);

private:
    friend class weakref_type;
    class weakref_impl;
    RefBase(const RefBase&) = delete;
    RefBase& operator=(const RefBase&) = delete;

    weakref_impl* const mRefs;
};

// A light object with a strong count only.
template <class T>
class LightRefBase {
public:
    LightRefBase() : mCount(0) {}
    void incStrong(const void*) const { mCount.fetch_add(1, std::memory_order_relaxed); }
    void decStrong(const void*) const {
        if (mCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete static_cast<const T*>(this);
        }
    }
    int32_t getStrongCount() const { return mCount.load(std::memory_order_relaxed); }

protected:
    ~LightRefBase() = default;

private:
    mutable std::atomic<int32_t> mCount;
};

template <typename T>
class wp {
public:
    typedef typename RefBase::weakref_type weakref_type;

    wp() : m_ptr(nullptr), m_refs(nullptr) {}
    wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
    wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) { if (m_ptr) m_refs->incWeak(this); }
    wp(const sp<T>& other) : m_ptr(other.m_ptr), m_refs(m_ptr ? m_ptr->createWeak(this) : nullptr) {}
    template <typename U>
    wp(const sp<U>& other) : m_ptr(other.m_ptr), m_refs(m_ptr ? m_ptr->createWeak(this) : nullptr) {}
    template <typename U>
    wp(const wp<U>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) { if (m_ptr) m_refs->incWeak(this); }
    ~wp() { if (m_ptr) m_refs->decWeak(this); }

    wp& operator=(T* other) {
        weakref_type* newRefs = other ? other->createWeak(this) : nullptr;
        if (m_ptr) m_refs->decWeak(this);
        m_ptr = other;
        m_refs = newRefs;
        return *this;
    }
    wp& operator=(const wp<T>& other) {
        weakref_type* newRefs = other.m_refs;
        T* otherPtr = other.m_ptr;
        if (otherPtr) newRefs->incWeak(this);
        if (m_ptr) m_refs->decWeak(this);
        m_ptr = otherPtr;
        m_refs = newRefs;
        return *this;
    }
    wp& operator=(const sp<T>& other) { return *this = other.get(); }

    // A strong reference when the object is still alive, else null.
    sp<T> promote() const {
        sp<T> result;
        if (m_ptr && m_refs->attemptIncStrong(&result)) result.force_set(m_ptr);
        return result;
    }

    void clear() {
        if (m_ptr) {
            m_refs->decWeak(this);
            m_ptr = nullptr;
            m_refs = nullptr;
        }
    }

    T* unsafe_get() const { return m_ptr; }
    weakref_type* get_refs() const { return m_refs; }

    bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr; }
    bool operator!=(const wp<T>& o) const { return m_ptr != o.m_ptr; }
    bool operator==(const T* o) const { return m_ptr == o; }
    bool operator!=(const T* o) const { return m_ptr != o; }

private:
    template <typename Y> friend class wp;
    T* m_ptr;
    weakref_type* m_refs;
};

}  // namespace android
