#pragma once
// Boss 1050 alone in a pool of its own.
#include <vector>

#include "game/enemies/object_types.h"
#include "tests/enemies/boss_fixture.h"

class FinalBossTest : public BossTest {
protected:
    FinalBossTest() { seed = 5; }
    void SetUp() override {
        BossTest::SetUp();
        pool.AddBoss(0, 0, kObjFinalBoss, 0);
    }

    EnemyRecord& Boss() { return pool.Record(0); }

    // The boss alone, at the given clock, past its fade-in, resting above the field centre.
    void At(int32_t counter, int32_t hp = 30000) {
        RemoveAllBut(0);
        EnemyRecord& b = Boss();
        b.counter = counter;
        b.age = 1000;
        b.hp = hp;
        b.x = 12000;
        b.y = 10000;
    }

    std::vector<EnemyRecord> OfType(int32_t type) const {
        std::vector<EnemyRecord> out;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) out.push_back(pool.Record(i));
        return out;
    }
    // Records of a type made in the last frame: they took their first turn in the same pass.
    std::vector<EnemyRecord> New(int32_t type) const {
        std::vector<EnemyRecord> out;
        for (const EnemyRecord& r : OfType(type))
            if (r.age == 1) out.push_back(r);
        return out;
    }
    // The looping sounds started and stopped in the last frames, without the ones played once.
    std::vector<RecordedSound> Loops() const {
        std::vector<RecordedSound> out;
        for (const RecordedSound& s : pool.soundLog)
            if (s.op != "Play") out.push_back(s);
        return out;
    }
};
