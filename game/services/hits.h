#pragma once
// The collision registry: the frame's hit circles in four lists, paired by resumable iterators.
#include <cstdint>
#include <memory>
#include <vector>

// One list of circles in parallel arrays; positions and radii in 1/100 px.
class HitsRange {
public:
    explicit HitsRange(int32_t capacity);

    // Index of the new circle, or -1 when the list is full.
    int32_t Add(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner);
    // Empties the list and disables every entry.
    void Clear();
    // How many entries the frame just run registered, read after its tests: those still held, or,
    // where the tests emptied the list, those it held then.
    int32_t FrameCount() const { return count > 0 ? count : countAtClear; }
    // Disables one entry; the count stays.
    void Remove(int32_t index);

    int32_t count = 0;
    // What count was when the list was last emptied: after a frame's tests, how many entries that
    // frame registered (Clear keeps their values, only disabled).
    int32_t countAtClear = 0;
    int32_t capacity;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    std::vector<int32_t> radius;
    std::vector<int32_t> owner;
    std::vector<int32_t> kind;  // 0: disabled, never collides
};

// Side A is the ship's (list 0 or 1), side B the enemy's (list 3 or 2); all -1: no more hits.
struct HitResult {
    int32_t indexA = -1;
    int32_t indexB = -1;
    int32_t kindA = -1;
    int32_t kindB = -1;
    int32_t ownerA = -1;
    int32_t ownerB = -1;

    bool None() const { return indexA == -1 && indexB == -1; }
};

class VumiHits {
public:
    static constexpr int32_t kListCapacity = 2048;
    static constexpr int32_t kShipBody = 1;
    static constexpr int32_t kShipRing = 2;

    VumiHits();
    ~VumiHits();

    // Disables every entry of all four lists; the counts stay.
    void ClearAll();

    int32_t AddPlayerCircle(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner);
    int32_t AddShot(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner);
    int32_t AddEnemy(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner);
    int32_t AddBullet(int32_t x, int32_t y, int32_t radius, int32_t kind, int32_t owner);

    // Owner + 1 of the nearest enemy circle within 400 px (ties: the later entry), 0 for none.
    int32_t FindNearestTarget(int32_t x, int32_t y) const;
    // Next enemy/shot pair; resume with (indexB, indexA + 1). Clears both lists when done.
    HitResult TestShotHits(int32_t enemyStart, int32_t shotStart);
    // Next bullet/ship pair; resume with (indexB + 1). Clears both lists when done.
    HitResult TestPlayerHits(int32_t bulletStart);

    std::unique_ptr<HitsRange> playerList;
    std::unique_ptr<HitsRange> shotList;
    std::unique_ptr<HitsRange> enemyList;
    std::unique_ptr<HitsRange> bulletList;
};
