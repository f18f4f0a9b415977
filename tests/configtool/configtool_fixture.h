#pragma once
// The settings program's forms in a folder of their own, with a desktop that records message
// boxes and opened addresses instead of showing or opening anything.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "configtool/settings_form.h"

class ConfigToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "configtool_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

    void SetUp() override {
        static int counter = 0;
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("vumi_configtool_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    void TearDown() override {
        form.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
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

    static std::string ReadFile() {
        std::ifstream in("Config.inf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder, previous;
    std::unique_ptr<TForm1> form;
    std::vector<QString> messages;
    std::vector<bool> fileWhenMessage;
    std::vector<QUrl> opened;
};
