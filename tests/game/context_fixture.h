#pragma once
// A game context on the headless back end, in a fresh working directory of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/scenes/management.h"
#include "game/services/console.h"
#include "game/services/random.h"
#include "platform/backend.h"
#include "settings/config.h"

class ContextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        previousDir = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vumi-context-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        workDir = pattern;
        std::filesystem::create_directories(workDir / "data");
        std::filesystem::current_path(workDir);
        g_config.sound = 0;
        g_console.Clear();
        RandomSeed(7);
        PrepareFiles();
        context = std::make_unique<VumiManagement>();
    }

    // Files the context should find in its working directory when it is built.
    virtual void PrepareFiles() {}

    void TearDown() override {
        context.reset();
        std::filesystem::current_path(previousDir);
        std::error_code ignored;
        std::filesystem::remove_all(workDir, ignored);
    }

    std::filesystem::path previousDir;
    std::filesystem::path workDir;
    std::unique_ptr<VumiManagement> context;
};
