/*
 * Drives SunLightSystem through its console commands, its XML description and direct calls, and
 * checks the values it derives from them. A time of day becomes a fraction of the day, the
 * fraction picks a phase and a position within it, and that position blends colours and light
 * direction. The first test follows this chain with the built-in settings; the second feeds it odd
 * descriptions and degenerate phases, where a division by zero could let NaN through.
 */
#include "Logger.h"
#include "SunLightSystem.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velkor;
using SceneTest::parse;
using SceneTest::typed;

namespace {
struct ChangeCount : sigslot::has_slots {
    int changes = 0;
    void changed() { ++changes; }
};
} // namespace

TEST(SceneSun, PhasesAndBlendsThroughTheConsole) {
    Logger::instance().setQuiet(true);
    // The typed lines never name this object; the commands find it by themselves while it lives.
    SunLightSystem sun;
    EXPECT_EQ(sun.currentPhase, SunLightSystem::NACHT);
    EXPECT_EQ(sun.linearFactor, 0);
    ChangeCount count;
    sun.changed.connect(&count, &ChangeCount::changed);

    struct Case {
        const wchar_t* line;
        const wchar_t* reply;
        double fraction;
        int phase;
        double linear, eased;
    };
    // With the built-in settings a phase lasts a quarter of the day: 21:00 is 0.875, halfway
    // through the one from 0.75 to 1. A boundary still belongs to the phase that ends there, so
    // 6:00 is NACHT at factor 1. The eased 0.0625 is 0.5 to the fourth power, and 0.9375 is 1 less
    // that. In the last case each part wraps by itself without a carry, 25:61:-1 to 1:01:59, while
    // the reply repeats what was typed.
    const Case cases[] = {
        {L"SUN_SetTime 6 0 0", L"Tageszeit geändert auf:6:0:0", 0.25, SunLightSystem::NACHT, 1, 1},
        {L"SUN_SetTime 3 0 0", L"Tageszeit geändert auf:3:0:0", 0.125, SunLightSystem::NACHT, 0.5, 0.0625},
        {L"sun_settime 21 0 0", L"Tageszeit geändert auf:21:0:0", 0.875, SunLightSystem::ABEND, 0.5, 0.9375},
        {L"SUN_SetTime 12 0 0", L"Tageszeit geändert auf:12:0:0", 0.5, SunLightSystem::MORGEN, 1, 1},
        {L"SUN_SetTime 25 61 -1", L"Tageszeit geändert auf:25:61:-1", (3600 + 60 + 59) / 86400.0,
         SunLightSystem::NACHT, (3600 + 60 + 59) / 86400.0 * 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        EXPECT_EQ(typed(c.line), c.reply);
        EXPECT_NEAR(sun.dayFraction, c.fraction, 1e-12);
        EXPECT_EQ(sun.currentPhase, c.phase);
        EXPECT_NEAR(sun.linearFactor, c.linear, 1e-12);
        // A negative value in the table means the eased factor is not checked for that case.
        if (c.eased >= 0) EXPECT_NEAR(sun.easedFactor, c.eased, 1e-12);
    }
    EXPECT_EQ(count.changes, 5);
    EXPECT_NEAR(sun.time, 60 * (3600 + 60 + 59) / 86400.0, 1e-9) << "1:01:59";

    typed(L"SUN_SetTime 6 0 0");
    EXPECT_FLOAT_EQ(sun.currentDiffuse.g, 213 / 255.0f);
    // Two equal parts of 0.7071 make a vector of length 1, as do the three of 0.57735 at 3:00, so
    // the blended direction comes out normalised.
    EXPECT_NEAR(sun.currentDirection.x, -0.70710677f, 1e-6f);
    EXPECT_NEAR(sun.currentDirection.z, -0.70710677f, 1e-6f);
    typed(L"SUN_SetTime 3 0 0");
    EXPECT_NEAR(sun.currentDirection.x, -0.57735f, 1e-5f);
    EXPECT_NEAR(sun.currentDirection.y, -0.57735f, 1e-5f);
    // Colours follow the eased factor: at 3:00 it is 0.0625, not the linear 0.5.
    EXPECT_NEAR(sun.currentAmbient.r, 0.4f * 0.0625f, 1e-6f);

    // 30 s into a 60 s day, then a 120 s day: the fraction stays.
    sun.time = 30;
    sun.update();
    EXPECT_EQ(typed(L"SUN_SetDayDuration 120"), L"Tagesdauer geändert auf:120 sek");
    EXPECT_EQ(sun.time, 60);
    EXPECT_EQ(sun.dayFraction, 0.5);
    // Two numbers instead of three bring the usage text.
    EXPECT_EQ(typed(L"SUN_SetTime 1 2"), L"SUN_SetTime hour min sec;  Zum Ändern der Tageszeit!");
    // rfind from position 0 tests for a prefix. The refused value must leave the 120 from above in
    // place.
    EXPECT_EQ(typed(L"SUN_SetDayDuration nan").rfind(L"Tagesdauer ungültig", 0), 0u);
    EXPECT_EQ(sun.dayLength, 120);
}

TEST(SceneSun, DescriptionAndOddStartsGiveNoNaN) {
    Logger::instance().setQuiet(true);
    SunLightSystem sun;
    // Missing minutes and seconds count as 0. SKY_MAP names no known texture, LIGHTDIR has no
    // length, and the second CLOUD_PARAM is empty yet still adds a layer.
    sun.readFromXml(parse(LR"(<SUN TAGES_DAUER="10" SKY_MAP="nowhere">
        <UHRZEIT STUNDE="18"/>
        <MORGEN TAG_PARAM="0.2" INTENSITY="2" EXP_COLOR_LERP="-3">
          <COLORS DIFFUSE="0xFF804020" AMBIENT="0x80FFFFFF"/>
          <LIGHTDIR X="0" Y="0" Z="0"/><USERPARAMS X="1" W="4"/>
        </MORGEN>
        <CLOUD_PARAM><NACHT COLOR="0xFF0000FF" SPEED="3" DENSITY="0.5 0.25"/><ABEND DENSITY="7"/></CLOUD_PARAM>
        <CLOUD_PARAM/>
      </SUN>)"));
    EXPECT_EQ(sun.dayLength, 10);
    EXPECT_EQ(sun.skyMap, nullptr);
    EXPECT_NEAR(sun.time, 7.5, 1e-12) << "18:00 of a 10 s day, applied while reading";
    // Compared with 0.2f because the number is read as a float and then widened; the double 0.2
    // would differ.
    EXPECT_EQ(sun.phaseStart[SunLightSystem::MORGEN], 0.2f);
    EXPECT_EQ(sun.intensity[SunLightSystem::MORGEN], 2);
    EXPECT_EQ(sun.colourExponent[SunLightSystem::MORGEN], 0) << "held at 0";
    // Colours are written alpha, red, green, blue: 0xFF804020 has red 0x80 = 128 and blue 0x20 =
    // 32, each divided by 255.
    EXPECT_NEAR(sun.diffuse[SunLightSystem::MORGEN].r, 128 * 0.003921569f, 1e-6f);
    EXPECT_NEAR(sun.diffuse[SunLightSystem::MORGEN].b, 32 * 0.003921569f, 1e-6f);
    EXPECT_NEAR(sun.ambient[SunLightSystem::MORGEN].a, 128 * 0.003921569f, 1e-6f);
    EXPECT_EQ(sun.userParams[SunLightSystem::MORGEN].w, 4);
    ASSERT_EQ(sun.clouds.size(), 2u);
    EXPECT_EQ(sun.clouds[0].speed[SunLightSystem::NACHT], 3);
    EXPECT_EQ(sun.clouds[0].density[SunLightSystem::NACHT][1], 0.25f);
    EXPECT_EQ(sun.clouds[0].density[SunLightSystem::ABEND][0], 7);
    EXPECT_FLOAT_EQ(sun.clouds[0].colour[SunLightSystem::NACHT].b, 1);

    // Equal starts: factor 0, not NaN; a zero direction stays zero.
    for (double& start : sun.phaseStart) start = 0.5;
    sun.direction[SunLightSystem::NACHT] = D3DXVECTOR3();
    for (int hour : {0, 6, 12, 18, 23}) {
        sun.setTime(hour, 0, 0);
        EXPECT_TRUE(std::isfinite(sun.linearFactor) && std::isfinite(sun.easedFactor)) << hour;
        EXPECT_TRUE(std::isfinite(sun.currentDiffuse.r) && std::isfinite(sun.currentDirection.x)) << hour;
    }
    // Noon is 0.5, exactly the start shared by the phases.
    sun.setTime(12, 0, 0);
    EXPECT_EQ(sun.linearFactor, 0);
    // A day of length 0 takes the fraction directly.
    sun.dayLength = 0;
    sun.setTime(6, 0, 0);
    EXPECT_EQ(sun.dayFraction, 0.25);
    EXPECT_EQ(sun.time, 0.25);
}
