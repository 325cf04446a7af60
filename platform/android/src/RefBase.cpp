// Strong and weak reference counts of RefBase objects.
#include <utils/RefBase.h>

namespace android {

namespace {
// The strong count before the first strong reference: tells "never referenced" from "released".
constexpr int32_t INITIAL_STRONG_VALUE = 1 << 28;
}

class RefBase::weakref_impl : public RefBase::weakref_type {
public:
    explicit weakref_impl(RefBase* base) : mStrong(INITIAL_STRONG_VALUE), mWeak(0), mBaseGone(false), mBase(base) {}
    std::atomic<int32_t> mStrong;
    std::atomic<int32_t> mWeak;
    std::atomic<bool> mBaseGone;  // destroyed by its owner while weak references remained
    RefBase* const mBase;
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
    // An object that never had a strong reference owns its counts when no weak reference is left;
    // otherwise the last weak reference frees them.
    if (mRefs->mStrong.load(std::memory_order_relaxed) == INITIAL_STRONG_VALUE) {
        if (mRefs->mWeak.load(std::memory_order_acquire) == 0) {
            delete mRefs;
        } else {
            // Deleted directly (or a stack object) with weak references left: they no longer own it.
            mRefs->mBaseGone.store(true, std::memory_order_release);
        }
    }
}

void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void*) {}
void RefBase::onLastWeakRef(const void*) {}

void RefBase::incStrong(const void* id) const {
    weakref_impl* const refs = mRefs;
    refs->incWeak(id);
    const int32_t c = refs->mStrong.fetch_add(1, std::memory_order_relaxed);
    if (c != INITIAL_STRONG_VALUE) return;
    refs->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::decStrong(const void* id) const {
    weakref_impl* const refs = mRefs;
    const int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
    if (c == 1) {
        const_cast<RefBase*>(this)->onLastStrongRef(id);
        delete this;
    }
    refs->decWeak(id);
}

int32_t RefBase::getStrongCount() const {
    int32_t c = mRefs->mStrong.load(std::memory_order_relaxed);
    return c == INITIAL_STRONG_VALUE ? 0 : c;
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
    mRefs->incWeak(id);
    return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const { return mRefs; }

RefBase* RefBase::weakref_type::refBase() const {
    return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
    static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void* id) {
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    const int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
    if (c != 1) return;
    if (impl->mStrong.load(std::memory_order_relaxed) == INITIAL_STRONG_VALUE &&
        !impl->mBaseGone.load(std::memory_order_acquire)) {
        // Never strongly referenced: the last weak reference owns the object.
        impl->mBase->onLastWeakRef(id);
        delete impl->mBase;  // its destructor frees impl
    } else {
        // The object is already gone.
        delete impl;
    }
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
    incWeak(id);
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    int32_t cur = impl->mStrong.load(std::memory_order_relaxed);
    while (cur > 0 && !impl->mBaseGone.load(std::memory_order_acquire)) {
        if (impl->mStrong.compare_exchange_weak(cur, cur + 1, std::memory_order_relaxed)) {
            if (cur == INITIAL_STRONG_VALUE) {
                impl->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
                impl->mBase->onFirstRef();
            }
            return true;
        }
    }
    decWeak(id);
    return false;
}

int32_t RefBase::weakref_type::getWeakCount() const {
    return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
