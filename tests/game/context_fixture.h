#pragma once
// A game context on the headless back end, in a fresh working directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/scenes/management.h"
#include "game/services/console.h"
#include "game/services/random.h"
#include "platform/backend.h"
#include "settings/config.h"
#include "tests/support/temp_files.h"

class ContextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        previousDir = std::filesystem::current_path();
        temp = std::make_unique<vumi_test::TempFolder>("vumi-context");
        ASSERT_FALSE(temp->Path().empty());
        workDir = temp->Path();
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
        temp.reset();
    }

    std::filesystem::path previousDir;
    std::unique_ptr<vumi_test::TempFolder> temp;
    std::filesystem::path workDir;
    std::unique_ptr<VumiManagement> context;
};
