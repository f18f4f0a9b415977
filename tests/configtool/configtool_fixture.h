#pragma once
// The settings program's forms in a folder of their own, with a desktop that records message
// boxes and opened addresses instead of showing or opening anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "configtool/settings_form.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

class ConfigToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt makes /tmp/runtime-<user> where the session names no runtime folder, and leaves it.
        qputenv("XDG_RUNTIME_DIR", vumi_test::ProcessTempFolder("vumicfg-run").c_str());
        static int argc = 1;
        static char name[] = "configtool_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

    void SetUp() override {
        temp = std::make_unique<vumi_test::TempFolder>("vumicfg-form");
        ASSERT_FALSE(temp->Path().empty());
        folder = temp->Path();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    void TearDown() override {
        form.reset();
        std::filesystem::current_path(previous);
        temp.reset();
    }

    ConfigDesktop Recorder() {
        ConfigDesktop desktop;
        desktop.message = [this](QWidget*, const QString& text) {
            messages.push_back(text);
            fileWhenMessage.push_back(QFileInfo::exists("Config.inf"));
        };
        desktop.open = [this](const QUrl& address) { opened.push_back(address); };
        return desktop;
    }

    TForm1& Open() {
        form = std::make_unique<TForm1>(Recorder());
        return *form;
    }

    TForm1& OpenWith(const std::string& bytes) {
        WriteFile(bytes);
        return Open();
    }

    TForm1& OpenShown() {
        Open();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Clicks a button on its left end, where an option button's mark is.
    static void Click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    static void WriteFile(const std::string& bytes) {
        std::ofstream("Config.inf", std::ios::binary) << bytes;
    }

    static std::string ReadFile() { return vumi_test::ReadFile("Config.inf"); }

    std::unique_ptr<vumi_test::TempFolder> temp;
    std::filesystem::path folder, previous;
    std::unique_ptr<TForm1> form;
    std::vector<QString> messages;
    std::vector<bool> fileWhenMessage;
    std::vector<QUrl> opened;
};
