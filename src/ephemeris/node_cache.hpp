// A few values at nodes of a regular grid, kept for the samples between
// them: node k in slot k mod N, so that a run of up to N consecutive nodes
// is held whole. Samples in time order need each node once.
#pragma once

namespace ephemeris {

template <class T, int N>
struct node_cache {
    long index[N];
    T value[N];
};

// A cache that holds no node (no index is -2^63).
template <class T, int N>
node_cache<T, N> empty_node_cache()
{
    node_cache<T, N> c{};
    for (long& i : c.index)
        i = -1L - 0x7fffffffffffffffL;
    return c;
}

// The value at node k, from the cache or computed by compute(k) into it.
template <class T, int N, class Compute>
const T& node_value(node_cache<T, N>& c, long k, Compute compute)
{
    const int i = int((k % N + N) % N);
    if (c.index[i] != k) {
        c.index[i] = k;
        c.value[i] = compute(k);
    }
    return c.value[i];
}

}  // namespace ephemeris
