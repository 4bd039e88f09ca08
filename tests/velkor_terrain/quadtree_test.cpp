// The terrain's level-of-detail quadtree: when blocks split, and that the
// emitted triangles close up (every interior edge shared by two triangles)
// for any sequence of eyes, with and without morphing; with the camera's
// culling, that what is drawn still meets without cracks and that nothing
// outside the view is drawn.
#include "terrain_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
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

// Drawn edges with a drawn vertex strictly between their ends: the
// neighbour on the other side meets the edge there and leaves a crack.
int tJunctions(const HeightMapObjekt& terrain, const std::vector<uint32_t>& indices) {
    const int n = terrain.gridSize();
    std::vector<bool> drawn(static_cast<size_t>(n) * n, false);
    for (uint32_t vertex : indices) drawn[vertex] = true;
    int found = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const int a = static_cast<int>(indices[t + e]), b = static_cast<int>(indices[t + (e + 1) % 3]);
            const int rows = b / n - a / n, columns = b % n - a % n;
            const int steps = std::gcd(std::abs(rows), std::abs(columns));
            for (int step = 1; step < steps; ++step) {
                const int between = a + (rows / steps * n + columns / steps) * step;
                if (drawn[static_cast<size_t>(between)]) ++found;
            }
        }
    }
    return found;
}

// Triangles of blocks that lie wholly outside the camera's view. A triangle's
// block is the fan around its second vertex; its box here spans every vertex
// of the block, so it holds the tree's own box.
int trianglesOutsideTheView(const HeightMapObjekt& terrain, const Camera& camera,
                            const std::vector<uint32_t>& indices) {
    const int n = terrain.gridSize();
    const std::vector<TerrainVertex>& vertices = terrain.vertices();
    int outside = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int centre = static_cast<int>(indices[t + 1]);
        const int row = centre / n, column = centre % n;
        int half = 0;
        for (int corner : {0, 2}) {
            const int vertex = static_cast<int>(indices[t + corner]);
            half = std::max({half, std::abs(vertex / n - row), std::abs(vertex % n - column)});
        }
        D3DXVECTOR3 low = vertices[centre].position, high = low;
        for (int r = row - half; r <= row + half; ++r)
            for (int c = column - half; c <= column + half; ++c) {
                const D3DXVECTOR3& p = vertices[static_cast<size_t>(c + n * r)].position;
                low = D3DXVECTOR3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = D3DXVECTOR3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        if (camera.classifyMinMax(low, high) == 0) ++outside;
    }
    return outside;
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

namespace {
// Rolling hills 128 units wide, selected with and without morphing.
class RollingTerrain : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        writeGreyImage("rolling.png", 128, [](float u, float v) {
            return 0.5f + 0.25f * std::sin(7 * u + 1) * std::cos(5 * v) + 0.1f * std::sin(13 * v);
        });
        writeText("rolling.data", "<DATA TEXTUR=\"rolling.png\" HEIGHT=\"6\"/>");
    }
    HeightMapObjekt* makeRolling(const wchar_t* morphing) {
        return make(L"SIZE=\"64\" MORPHING=\"" + std::wstring(morphing) + L"\"", L"",
                    L"<SCALE X=\"128\" Y=\"1\" Z=\"128\"/>", L"rolling");
    }
};
} // namespace

TEST_F(RollingTerrain, EmittedTrianglesShareEveryInteriorEdge) {
    for (const wchar_t* morphing : {L"0", L"1"}) {
        HeightMapObjekt* terrain = makeRolling(morphing);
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

TEST_F(RollingTerrain, CulledSelectionDrawsOnlyWhatTheCameraSeesAndWithoutCracks) {
    for (const wchar_t* morphing : {L"0", L"1"}) {
        HeightMapObjekt* terrain = makeRolling(morphing);
        ASSERT_EQ(terrain->gridSize(), 65);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(-70, 70), above(2, 40), turn(0, 6.2831853f);
        std::vector<uint32_t> indices;
        int drawnFrames = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const D3DXVECTOR3 eye(across(random), above(random), across(random));
            const float heading = turn(random);
            camera->look(eye, eye + D3DXVECTOR3(std::cos(heading), -0.4f, std::sin(heading)));
            terrain->selectAndEmit(camera, eye, true, indices);
            ASSERT_EQ(indices.size() % 3, 0u);
            drawnFrames += indices.empty() ? 0 : 1;
            const std::string where = "eye " + std::to_string(eye.x) + " " + std::to_string(eye.y) + " " +
                                      std::to_string(eye.z) + " heading " + std::to_string(heading) + " morphing " +
                                      (morphing[0] == L'1' ? "on" : "off");
            EXPECT_EQ(tJunctions(*terrain, indices), 0) << where;
            // Morphed heights leave the tree's boxes; the box test reads the true surface.
            if (morphing[0] == L'0') EXPECT_EQ(trianglesOutsideTheView(*terrain, *camera, indices), 0) << where;
        }
        EXPECT_GT(drawnFrames, 60);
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
