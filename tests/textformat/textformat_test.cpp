#include "TextFormat.h"

#include <gtest/gtest.h>

#include <vector>

using textformat::Arg;

namespace {
std::optional<std::string> fmt(std::string_view f, std::vector<Arg> values, textformat::Options o = {}) {
    return textformat::format(f, values, o);
}
} // namespace

TEST(TextFormat, FillsConversionsLikePrintf) {
    struct Row {
        const char* format;
        std::vector<Arg> values;
        const char* expected;
    };
    const Row rows[] = {
        {"Noch %d Spiele", {3}, "Noch 3 Spiele"},
        {"%s hat %i Punkte (%+d)", {"Jörg", 61, 5}, "Jörg hat 61 Punkte (+5)"},
        {"[%5s|%-5s|%.2s]", {"ab", "cd", "Äöü"}, "[   ab|cd   |Äö]"},
        {"%05d %x %X %o %u", {-42, 255, 255, 8, 7}, "-0042 ff FF 10 7"},
        {"%.2f %e %g", {3.14159, 1500.0, 0.5}, "3.14 1.500000e+03 0.5"},
        {"%f", {2}, "2.000000"},           // an integer may fill a floating conversion
        {"100 %% sicher", {}, "100 % sicher"},
        {"%ld %lld %I64d %hd", {1, 2, 3, 4}, "1 2 3 4"}, // length modifiers are accepted and ignored
        {"%c%c", {65, 0xE4}, "Aä"},
        {"%s", {std::wstring(L"Straße")}, "Straße"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const auto out = fmt(row.format, row.values);
        ASSERT_TRUE(out.has_value()) << textformat::mismatch(row.format, row.values);
        EXPECT_EQ(*out, row.expected);
    }
}

TEST(TextFormat, RefusesFormatsThatDoNotFitTheirValues) {
    struct Row {
        const char* format;
        std::vector<Arg> values;
    };
    const Row rows[] = {
        {"%d", {}},                 // too few values
        {"%d", {1, 2}},             // too many
        {"%s", {5}},                // a number where text is read
        {"%d", {"fünf"}},           // text where a number is read
        {"%d", {2.5}},              // no silent truncation of a fraction
        {"%n", {1}},                // writes through a pointer
        {"%p", {1}},
        {"%*d", {3, 1}},            // width from a value
        {"%1000d", {1}},            // width over three digits
        {"%.1000f", {1.0}},
        {"Rest %", {}},             // ends inside a conversion
        {"%q", {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_FALSE(fmt(row.format, row.values).has_value());
        EXPECT_FALSE(textformat::mismatch(row.format, row.values).empty());
    }
}

TEST(TextFormat, DecimalCommaLengthCapAndWideStrings) {
    textformat::Options comma;
    comma.decimalComma = true;
    EXPECT_EQ(fmt("%.1f km, %d.", {3.5, 7}, comma).value(), "3,5 km, 7.");
    // the process locale is never touched: the next call writes a point again
    EXPECT_EQ(fmt("%.1f", {3.5}).value(), "3.5");

    textformat::Options cut;
    cut.maxLength = 4;
    EXPECT_EQ(fmt("Ärger %d", {12}, cut).value(), "Ärge");
    // broken UTF-8 (a long run of continuation bytes) is still cut to at most four bytes a character
    EXPECT_LE(fmt(std::string("\xC3") + std::string(40, '\xB6'), {}, cut).value().size(), 16u);

    const std::vector<Arg> values = {L"Müller", 3};
    EXPECT_EQ(textformat::format(std::wstring_view(L"%s: %d Runden"), values).value(), L"Müller: 3 Runden");
    EXPECT_EQ(textformat::widen("\xC3\xA4\xFF" "a\xE2\x82"), std::wstring(L"ä\xFFFD" L"a\xFFFD\xFFFD"));
    EXPECT_EQ(textformat::narrow(textformat::widen("Grüße €")), "Grüße €");
}

TEST(TextFormat, FormatOrLogsAndFallsBack) {
    std::vector<std::string> lines;
    textformat::setLogger([&](const std::string& line) { lines.push_back(line); });
    const std::vector<Arg> values = {4};
    EXPECT_EQ(textformat::formatOr("Noch %s Spiele", "Noch %d Spiele.", values, "TEXT_X"), "Noch 4 Spiele.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("TEXT_X"), std::string::npos);
    EXPECT_EQ(textformat::formatOr("%s", "%s", values, "TEXT_Y"), "%s"); // a broken fallback stands as it is
    EXPECT_EQ(textformat::formatOr("%d Runden", "x", values, "TEXT_Z"), "4 Runden");
    EXPECT_EQ(lines.size(), 2u);
    textformat::setLogger({});
}
