#pragma once
// CDamage: what changed in a picture since somebody last looked, as a few rectangles. Every
// write adds its clipped rectangle; rectangles that overlap or lie close are merged, and when
// there are more than kMax the two whose union adds the fewest pixels become one. The union of
// the rectangles always covers every pixel written; it may cover a few more.

#include <cstdint>

struct CDamageRect {
    std::int64_t x0 = 0; // half-open: [x0, x1) x [y0, y1)
    std::int64_t y0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    std::int64_t Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

class CDamage {
public:
    static constexpr int kMax = 4;
    // Two rectangles become one when their union adds at most this many pixels to theirs:
    // a copy per rectangle costs about as much as this many more pixels in one.
    static constexpr std::int64_t kMergeSlack = 4096;

    void Add(const CDamageRect& r);
    void AddAll()
    {
        m_all = true;
        m_count = 0;
    } // everything changed, whatever its size
    void Clear()
    {
        m_all = false;
        m_count = 0;
    }

    bool All() const { return m_all; }
    bool Empty() const { return !m_all && m_count == 0; }
    int Count() const { return m_count; }
    const CDamageRect& operator[](int i) const { return m_rects[i]; }

private:
    void MergeInto(int keep, int drop);

    CDamageRect m_rects[kMax + 1]; // one more while Add merges
    int m_count = 0;
    bool m_all = false;
};

inline CDamageRect UnionOf(const CDamageRect& a, const CDamageRect& b)
{
    return CDamageRect {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
                        a.y1 > b.y1 ? a.y1 : b.y1};
}

inline void CDamage::MergeInto(int keep, int drop)
{
    m_rects[keep] = UnionOf(m_rects[keep], m_rects[drop]);
    m_rects[drop] = m_rects[--m_count];
}

inline void CDamage::Add(const CDamageRect& r)
{
    if (m_all || r.Empty())
        return;
    CDamageRect add = r;
    // Fold in every rectangle that the new one contains or lies cheaply close to; a merge may
    // make the grown rectangle cheap to merge with another, so look again after each.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < m_count; ++i) {
            const CDamageRect u = UnionOf(add, m_rects[i]);
            if (u.Area() - add.Area() - m_rects[i].Area() <= kMergeSlack) {
                add = u;
                m_rects[i] = m_rects[--m_count];
                merged = true;
                break;
            }
        }
    }
    m_rects[m_count++] = add;
    if (m_count <= kMax)
        return;
    // One too many: the pair whose union adds the fewest pixels becomes one.
    int bestA = 0;
    int bestB = 1;
    std::int64_t bestCost = 0;
    bool found = false;
    for (int a = 0; a < m_count; ++a) {
        for (int b = a + 1; b < m_count; ++b) {
            const std::int64_t cost =
                UnionOf(m_rects[a], m_rects[b]).Area() - m_rects[a].Area() - m_rects[b].Area();
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                bestA = a;
                bestB = b;
            }
        }
    }
    MergeInto(bestA, bestB);
}
