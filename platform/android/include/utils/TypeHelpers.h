// Key and value pairs ordered by key, as kept in sorted vectors.
#pragma once

namespace android {

template <typename KEY, typename VALUE>
struct key_value_pair_t {
    typedef KEY key_t;
    typedef VALUE value_t;

    KEY key;
    VALUE value;

    key_value_pair_t() : key(), value() {}
    key_value_pair_t(const KEY& k, const VALUE& v) : key(k), value(v) {}
    explicit key_value_pair_t(const KEY& k) : key(k), value() {}
    bool operator<(const key_value_pair_t& o) const { return key < o.key; }
};

}  // namespace android
