/*
 * Drives Effect through its setters and looks at what arrives in the RecordingEffectProgram behind
 * it. Each loaded effect takes over a fresh program, and the test keeps a plain pointer to it for
 * reading stored bytes, pending changes and the call log. A successful setter stores its value and
 * marks it as pending until commitChanges empties that list. Failing calls return false and must
 * leave the recorded state as it was.
 */
#include "D3DXMath.h"
#include "Effect.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velkor;

namespace {

// The first list holds the techniques, the second the parameters. Names outside them are refused,
// which the failure tests rely on with g_missing and RenderHDR.
std::unique_ptr<RecordingEffectProgram> program() {
    return std::make_unique<RecordingEffectProgram>(
        std::vector<std::wstring>{L"Render", L"RenderWater"},
        std::vector<std::wstring>{L"g_World", L"g_WorldTransposeInv", L"g_time", L"g_textyp", L"g_blend",
                                  L"g_MaskColor", L"g_Positionen", L"g_LightDir"});
}

// Element [r][c] is r * 4 + c, so [0][1] is 1 and [1][0] is 4: a swap of rows and columns shows at
// once.
D3DXMATRIX counting() {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = float(r * 4 + c);
    return m;
}

// The index counts floats, not bytes. Nothing checks the range, so the caller must know that
// enough bytes are stored. Copying avoids reading a float through a byte pointer.
float floatAt(const std::vector<unsigned char>& bytes, size_t index) {
    float f = 0;
    std::memcpy(&f, bytes.data() + index * sizeof f, sizeof f);
    return f;
}

} // namespace

TEST(EffectSetters, StoreShaderBytesAndRecordCalls) {
    Effect effect(L"fx", program());
    // The effect owns the program, so the pointer is good only while effect lives. The cast holds
    // because program() above builds exactly that type.
    auto* recorded = static_cast<RecordingEffectProgram*>(effect.program());
    const D3DXMATRIX m = counting();
    EXPECT_TRUE(effect.setMatrix(L"g_World", m));
    EXPECT_TRUE(effect.setMatrixTranspose(L"g_WorldTransposeInv", m));
    EXPECT_TRUE(effect.setFloat(L"g_time", 2.5f));
    EXPECT_TRUE(effect.setInt(L"g_textyp", -3));
    EXPECT_TRUE(effect.setBool(L"g_blend", true));
    EXPECT_TRUE(effect.setVector(L"g_MaskColor", D3DXVECTOR4(1, 0.5f, 0.25f, 1)));
    const D3DXVECTOR4 positions[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // Three vectors of 16 bytes give the 48 bytes checked below; float 11 is the last component,
    // 12.
    EXPECT_TRUE(effect.setVectorArray(L"g_Positionen", positions, 3));
    const float direction[3] = {0, -1, 0};
    EXPECT_TRUE(effect.setValue(L"g_LightDir", direction, sizeof direction));

    // Row-major as given; the transposed setter swaps rows and columns.
    const auto& world = recorded->value(L"g_World");
    const auto& transposed = recorded->value(L"g_WorldTransposeInv");
    ASSERT_EQ(world.size(), 64u);
    ASSERT_EQ(transposed.size(), 64u);
    EXPECT_EQ(floatAt(world, 1), 1.0f);
    EXPECT_EQ(floatAt(transposed, 1), 4.0f);
    EXPECT_EQ(floatAt(transposed, 4), 1.0f);
    EXPECT_EQ(recorded->floatValue(L"g_time"), 2.5f);
    EXPECT_EQ(recorded->intValue(L"g_textyp"), -3);
    // A bool is stored as a four-byte integer with the value 1.
    EXPECT_EQ(recorded->value(L"g_blend").size(), 4u);
    EXPECT_EQ(recorded->intValue(L"g_blend"), 1);
    EXPECT_EQ(recorded->value(L"g_Positionen").size(), 48u);
    EXPECT_EQ(floatAt(recorded->value(L"g_Positionen"), 11), 12.0f);
    EXPECT_EQ(floatAt(recorded->value(L"g_LightDir"), 1), -1.0f);

    // One pending entry for each of the eight setters called above.
    EXPECT_EQ(recorded->pendingChanges().size(), 8u);
    EXPECT_TRUE(effect.commitChanges());
    EXPECT_TRUE(recorded->pendingChanges().empty());
    EXPECT_EQ(recorded->commitCount(), 1);
    // Setters are logged in call order: g_time was set third, hence index 2.
    EXPECT_EQ(recorded->log[2], L"Set g_time 2.5");
    EXPECT_EQ(recorded->log.back(), L"Commit");
}

TEST(EffectSetters, UnknownNamesAndEmptyEffectsFail) {
    Effect effect(L"fx", program());
    auto* recorded = static_cast<RecordingEffectProgram*>(effect.program());
    EXPECT_FALSE(effect.setFloat(L"g_missing", 1));
    // The name is known here; it is the null array with a count of 2 that is refused.
    EXPECT_FALSE(effect.setVectorArray(L"g_Positionen", nullptr, 2));
    // Makes a known parameter fail, to show that a refused value is neither stored nor left
    // pending.
    recorded->failParameter = L"g_time";
    EXPECT_FALSE(effect.setFloat(L"g_time", 1));
    EXPECT_TRUE(recorded->value(L"g_time").empty());
    EXPECT_TRUE(recorded->pendingChanges().empty());

    // An effect made without a program answers false to setters, commit and technique alike.
    Effect unloaded(L"none");
    EXPECT_FALSE(unloaded.setFloat(L"g_time", 1));
    EXPECT_FALSE(unloaded.commitChanges());
    EXPECT_FALSE(unloaded.setTechniqueByUserName(L"Render"));
}

TEST(EffectSetters, TechniqueByUserNameReachesProgram) {
    Effect effect(L"fx", program());
    auto* recorded = static_cast<RecordingEffectProgram*>(effect.program());
    EXPECT_TRUE(effect.setTechniqueByUserName(L"RenderWater"));
    EXPECT_EQ(recorded->currentTechnique(), L"RenderWater");
    EXPECT_EQ(effect.getTechnique(), L"RenderWater");
    // A refused technique leaves the previous one selected and adds nothing to the log, so the
    // last entry is still RenderWater.
    EXPECT_FALSE(effect.setTechniqueByUserName(L"RenderHDR"));
    EXPECT_EQ(effect.getTechnique(), L"RenderWater");
    EXPECT_EQ(recorded->log.back(), L"Technique RenderWater");
}
