// The terrain's level-of-detail quadtree: when blocks split, and that the
// emitted triangles close up (every interior edge shared by two triangles)
// for any sequence of eyes, with and without morphing.
#include "terrain_fixture.h"

#include <map>
#include <random>
#include <utility>

using namespace TerrainTest;

namespace {

// Edges not on the grid border that do not have exactly two triangles.
int openInteriorEdges(const HeightMapObjekt& terrain, const std::vector<uint32_t>& indices) {
    const int n = terrain.gridSize();
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            uint32_t a = indices[t + e], b = indices[t + (e + 1) % 3];
            if (a > b) std::swap(a, b);
            ++edges[{a, b}];
        }
    }
    auto onBorder = [&](uint32_t vertex) {
        const int column = static_cast<int>(vertex) % n, row = static_cast<int>(vertex) / n;
        return column == 0 || row == 0 || column == n - 1 || row == n - 1;
    };
    int open = 0;
    for (const auto& [edge, count] : edges) {
        const bool border = onBorder(edge.first) && onBorder(edge.second) &&
                            (edge.first % n == edge.second % n || edge.first / n == edge.second / n);
        if (border ? count != 1 : count != 2) {
            ++open;
            std::printf("open %u-%u (%u,%u)-(%u,%u) x%d\n", edge.first, edge.second, edge.first % n, edge.first / n,
                        edge.second % n, edge.second / n, count);
        }
    }
    return open;
}

} // namespace

TEST_F(TerrainFixture, FlatBlockSplitsWhenTheEyeIsCloserThanItsHalfSizeTimesC) {
    // 16 cells of one unit: the root has half size 8 and splits below 32 units.
    HeightMapObjekt* terrain = make(L"SIZE=\"16\" RAND_FAKTOR=\"1\"");
    const int centre = 8 + 17 * 8;
    std::vector<uint32_t> indices;
    terrain->selectAndEmit(nullptr, D3DXVECTOR3(0, 31.9f, 0), false, indices);
    EXPECT_EQ(terrain->splitFlags()[centre], 1);
    terrain->selectAndEmit(nullptr, D3DXVECTOR3(0, 32.1f, 0), false, indices);
    EXPECT_EQ(terrain->splitFlags()[centre], 0);
    // Unsplit, the root fans around its centre through its edge middles,
    // since the outside of the grid counts as split.
    EXPECT_EQ(indices.size(), 8u * 3);
    // Close up the centre blocks split down to single cells; far away again
    // no flag survives below the root.
    terrain->selectAndEmit(nullptr, D3DXVECTOR3(0, 0.5f, 0), false, indices);
    EXPECT_EQ(terrain->splitFlags()[7 + 17 * 7], 1);
    terrain->selectAndEmit(nullptr, D3DXVECTOR3(0, 500, 0), false, indices);
    EXPECT_EQ(std::count(terrain->splitFlags().begin(), terrain->splitFlags().end(), 1), 0);
}

TEST_F(TerrainFixture, EmittedTrianglesShareEveryInteriorEdge) {
    writeGreyImage("rolling.png", 128, [](float u, float v) {
        return 0.5f + 0.25f * std::sin(7 * u + 1) * std::cos(5 * v) + 0.1f * std::sin(13 * v);
    });
    writeText("rolling.data", "<DATA TEXTUR=\"rolling.png\" HEIGHT=\"6\"/>");
    for (const wchar_t* morphing : {L"0", L"1"}) {
        HeightMapObjekt* terrain = make(L"SIZE=\"64\" MORPHING=\"" + std::wstring(morphing) + L"\"", L"",
                                        L"<SCALE X=\"128\" Y=\"1\" Z=\"128\"/>", L"rolling");
        ASSERT_EQ(terrain->gridSize(), 65);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-90, 90), above(1, 60);
        std::vector<uint32_t> indices;
        for (int eye = 0; eye < 60; ++eye) {
            const D3DXVECTOR3 position(across(random), above(random), across(random));
            terrain->selectAndEmit(nullptr, position, false, indices);
            ASSERT_EQ(indices.size() % 3, 0u);
            EXPECT_EQ(openInteriorEdges(*terrain, indices), 0)
                << "eye " << position.x << " " << position.y << " " << position.z << " morphing " << (morphing[0] == L'1');
        }
    }
}

TEST_F(TerrainFixture, VisibleBoxCoversWhatTheCameraSees) {
    HeightMapObjekt* terrain = make(L"SIZE=\"32\" RAND_FAKTOR=\"1\"", L"", L"<SCALE X=\"64\" Y=\"1\" Z=\"64\"/>");
    camera->look(D3DXVECTOR3(0, 20, -40), D3DXVECTOR3(0, 0, 0));
    const Box3* box = terrain->getWorldBox(*camera);
    EXPECT_LT(box->minX, -10);
    EXPECT_GT(box->maxX, 10);
    EXPECT_LE(box->maxZ, 32);
    // Looking away from the terrain sees nothing of it.
    camera->look(D3DXVECTOR3(0, 20, -40), D3DXVECTOR3(0, 20, -80));
    box = terrain->getWorldBox(*camera);
    EXPECT_EQ(box->minX, box->maxX);
}
