#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "world/World.h"

namespace {

// A map generated from a fixed point of the random sequence.
std::unique_ptr<World> generated(int32_t type) {
    auto g = std::make_unique<World>();
    g->RND_type = type;
    g->RND_count = 0;
    g->createMap();
    return g;
}

// FNV-1a over the kinds and the development order: pins the whole map draw for draw.
uint64_t fingerprint(const World& g) {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](int v) {
        h ^= static_cast<uint64_t>(v & 0xFFFF);
        h *= 1099511628211ULL;
    };
    for (int8_t t : g.m_sbaMapTyp)
        mix(t);
    for (int16_t r : g.RndMap)
        mix(r);
    return h;
}

class MapGeneration : public ::testing::TestWithParam<int32_t> {};

TEST_P(MapGeneration, FollowsTheLayoutRules) {
    auto g = generated(GetParam());
    int forest = 0, residential = 0, office = 0, other = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            int t = g->getMapTyp(y, x);
            EXPECT_EQ(g->getMapVal(y, x), 0);
            EXPECT_EQ(g->getMapPrm(y, x), 0);
            if (t == 3) {
                forest++;
            } else if (t == 6 || t == 7) {
                residential++;
            } else if (t == 13 || t == 14) {
                office++;
                EXPECT_TRUE(y >= 20 && y <= 43 && x >= 20 && x <= 43) << y << "," << x;
            } else if (t != 2) {
                other++;
            }
        }
    }
    EXPECT_GE(forest, 1101);
    EXPECT_GE(residential, 24);
    EXPECT_LE(residential, 29);
    EXPECT_EQ(office, 5);
    EXPECT_EQ(other, 0);
    std::vector<int> seen(4096, 0);
    for (int16_t r : g->RndMap) {
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4096);
        seen[r]++;
    }
    for (int i = 0; i < 4096; i++)
        EXPECT_EQ(seen[i], 1) << i;
    EXPECT_EQ(g->m_la[LA_ASSETS], 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MapGeneration, ::testing::Values(1, 2, 777, 32768));

TEST(MapGeneration, LeavesArrivalLayerUntouched) {
    auto g = std::make_unique<World>();
    g->m_sbaMapPr2.fill(17);
    g->RND_type = 5;
    g->createMap();
    for (int8_t v : g->m_sbaMapPr2)
        ASSERT_EQ(v, 17);
}

TEST(MapGeneration, SameSeedSameMapAndSequenceContinues) {
    auto a = generated(1);
    auto b = generated(1);
    EXPECT_EQ(fingerprint(*a), fingerprint(*b));
    // A second map in the same run continues the sequence, so it differs.
    uint64_t first = fingerprint(*a);
    a->createMap();
    EXPECT_NE(fingerprint(*a), first);
}

// The exact map of one seed, so any change in the order of draws shows.
TEST(MapGeneration, PinnedMapOfSeedOne) {
    auto g = generated(1);
    EXPECT_EQ(fingerprint(*g), 15949856852036420917ULL);
    EXPECT_EQ(g->RND_type, 7);
    EXPECT_EQ(g->RND_count, 1353);
}

}  // namespace
