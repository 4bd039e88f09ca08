/*
 * Gives a test its own empty folder under the system's temporary directory and points
 * XDG_DATA_HOME there, so code that finds the user folder through that variable stays away from
 * the real one. SetUp remembers the old value; TearDown restores it and deletes the folder. The
 * static helpers read and write whole files in binary mode, so contents compare byte for byte.
 */
#pragma once
// A private user folder per test, through XDG_DATA_HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class ProfilOrdner : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = std::filesystem::temp_directory_path() /
               ("dkprofile-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            altesXdg = old;
        setenv("XDG_DATA_HOME", base.c_str(), 1);
    }
    void TearDown() override
    {
        if (altesXdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", altesXdg.c_str(), 1);
        // With an error_code remove_all reports failure without throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }

    static std::string lies(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void schreib(const std::filesystem::path& p, const std::string& text)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    std::filesystem::path base;
    std::string altesXdg;
};
