// A few values at nodes of a regular grid, kept for the samples between
// them: the last N computed, each by its node's index, the oldest
// replaced first. Samples in time order need each node once.
#pragma once

namespace ephemeris {

template <class T, int N>
struct node_cache {
    long index[N];
    T value[N];
    int next;  // the slot the next node computed goes to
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
    for (int i = 0; i < N; ++i)
        if (c.index[i] == k)
            return c.value[i];
    const int i = c.next;
    c.next = (i + 1) % N;
    c.index[i] = k;
    c.value[i] = compute(k);
    return c.value[i];
}

}  // namespace ephemeris
