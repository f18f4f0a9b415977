/*
 * Collects circles in four lists and reports overlaps one pair per call. Circles are added first;
 * then a test method is called again and again, each time with the position after its last hit,
 * until it returns an empty result. That last call also clears the two lists it read, which makes
 * room for the next round. A kind of 0 is what marks an entry as disabled throughout.
 */
#include "game/services/hits.h"

#include <algorithm>

namespace {

// Squares of 1/100-px distances can pass 2^63, so the comparison is made in 128 bits.
bool Touch(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
    const __int128 dx = static_cast<int64_t>(x1) - x2;
    const __int128 dy = static_cast<int64_t>(y1) - y2;
    const __int128 r = static_cast<int64_t>(r1) + r2;
    // Comparing squares avoids a root; circles that just touch count as a hit.
    return dx * dx + dy * dy <= r * r;
}

}  // namespace

HitsRange::HitsRange(int32_t capacity)
    : capacity(capacity), x(capacity), y(capacity), radius(capacity), owner(capacity), kind(capacity) {}

int32_t HitsRange::Add(int32_t cx, int32_t cy, int32_t r, int32_t k, int32_t o) {
    // A full list drops the circle. Slots freed by Remove are not reused before Clear, since new
    // entries go in at count.
    if (count >= capacity) return -1;
    const int32_t i = count++;
    x[i] = cx;
    y[i] = cy;
    radius[i] = r;
    kind[i] = k;
    owner[i] = o;
    return i;
}

void HitsRange::Clear() {
    // Saved before count is zeroed, because FrameCount falls back on it. A second Clear with
    // nothing added in between sets it to 0.
    countAtClear = count;
    count = 0;
    std::fill(kind.begin(), kind.end(), 0);
}

void HitsRange::Remove(int32_t index) {
    if (index >= 0 && index < capacity) kind[index] = 0;
}

VumiHits::VumiHits()
    : playerList(std::make_unique<HitsRange>(kListCapacity)),
      shotList(std::make_unique<HitsRange>(kListCapacity)),
      enemyList(std::make_unique<HitsRange>(kListCapacity)),
      bulletList(std::make_unique<HitsRange>(kListCapacity)) {
    ClearAll();
}

VumiHits::~VumiHits() = default;

void VumiHits::ClearAll() {
    for (HitsRange* list : {playerList.get(), shotList.get(), enemyList.get(), bulletList.get()}) {
        for (int32_t i = 0; i < kListCapacity; ++i) list->Remove(i);
    }
}

int32_t VumiHits::AddPlayerCircle(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner) {
    return playerList->Add(x, y, radius, kind, owner);
}

int32_t VumiHits::AddShot(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner) {
    return shotList->Add(x, y, radius, kind, owner);
}

int32_t VumiHits::AddEnemy(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner) {
    return enemyList->Add(x, y, radius, kind, owner);
}

int32_t VumiHits::AddBullet(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner) {
    return bulletList->Add(x, y, radius, kind, owner);
}

int32_t VumiHits::FindNearestTarget(int32_t x, int32_t y) const {
    const HitsRange& e = *enemyList;
    int64_t best = 160000;  // 400 px, squared
    int32_t found = -1;
    for (int32_t i = 0; i < e.capacity; ++i) {
        // Kind -1 is passed over as a target here, yet TestShotHits still lets shots hit it.
        if (e.kind[i] == 0 || e.kind[i] == -1) continue;
        // Whole pixels are enough here: a difference of 25050 becomes 250, and the squares fit
        // easily in 64 bits.
        const int64_t dx = (static_cast<int64_t>(x) - e.x[i]) / 100;
        const int64_t dy = (static_cast<int64_t>(y) - e.y[i]) / 100;
        const int64_t d = dx * dx + dy * dy;
        // Equality lets in a target at exactly 400 px and lets a later entry win a tie.
        if (d <= best) {
            best = d;
            found = e.owner[i];
        }
    }
    return found + 1;
}

HitResult VumiHits::TestShotHits(int32_t enemyStart, int32_t shotStart) {
    const HitsRange& e = *enemyList;
    const HitsRange& s = *shotList;
    for (int32_t ei = std::max(enemyStart, 0); ei < e.capacity; ++ei) {
        if (e.kind[ei] == 0) continue;
        // Only the enemy being resumed starts partway: after enemy 3 met shot 7, the call (3, 8)
        // goes on with shot 8, and enemy 4 starts from shot 0 again.
        const int32_t first = ei == enemyStart ? std::max(shotStart, 0) : 0;
        for (int32_t si = first; si < s.capacity; ++si) {
            if (s.kind[si] == 0) continue;
            if (Touch(s.x[si], s.y[si], s.radius[si], e.x[ei], e.y[ei], e.radius[ei])) {
                // Neither entry is disabled, so one shot can be reported against several enemies
                // unless the caller removes it.
                return {si, ei, s.kind[si], e.kind[ei], s.owner[si], e.owner[ei]};
            }
        }
    }
    shotList->Clear();
    enemyList->Clear();
    return {};
}

HitResult VumiHits::TestPlayerHits(int32_t bulletStart) {
    HitsRange& b = *bulletList;
    const HitsRange& p = *playerList;
    for (int32_t bi = std::max(bulletStart, 0); bi < b.capacity; ++bi) {
        if (b.kind[bi] == 0) continue;
        // Just the first three player entries are tested, and the lowest that touches takes the
        // hit.
        for (int32_t pi = 0; pi < 3; ++pi) {
            if (p.kind[pi] == 0) continue;
            // The wave ring does not collect cubes.
            if (p.kind[pi] == kShipRing && b.kind[bi] == 512) continue;
            if (Touch(p.x[pi], p.y[pi], p.radius[pi], b.x[bi], b.y[bi], b.radius[bi])) {
                // The result is copied before Remove, which sets the bullet's kind to 0. Once
                // removed, the bullet cannot hit again.
                const HitResult hit{pi, bi, p.kind[pi], b.kind[bi], p.owner[pi], b.owner[bi]};
                b.Remove(bi);
                return hit;
            }
        }
    }
    bulletList->Clear();
    playerList->Clear();
    return {};
}
