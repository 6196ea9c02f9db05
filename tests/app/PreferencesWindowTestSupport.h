#pragma once

#include "TestSupport.h"
#include "app/PreferencesWindowController.h"
#include "platform/KeyboardLayout.h"
#include "platform/USKeyboardLayout.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::test {

// Settings in a temporary store, and a preferences window over them whose
// web links are only noted.
class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyboardLayout::setCurrentForTesting(std::make_shared<USKeyboardLayout>());
        m_defaults = std::make_unique<UserDefaults>(makeTemporaryFolder() + "/tarvel/tarvel.ini");
        preferences = std::make_unique<Preferences>(*m_defaults);
    }

    void TearDown() override
    {
        controller.reset();
        preferences.reset();
        m_defaults.reset();
        KeyboardLayout::setCurrentForTesting(nullptr);
    }

    // Made on first use, so that a test can set the settings the window
    // opens with.
    PreferencesWindowController& windowController()
    {
        if (!controller) {
            controller = std::make_unique<PreferencesWindowController>(*preferences);
            controller->setWebAddressOpener([this](const QString& address) {
                openedAddresses.append(address);
                return true;
            });
        }
        return *controller;
    }

    QWidget& shownWindow()
    {
        PreferencesWindowController& shown = windowController();
        shown.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.window()));
        return *shown.window();
    }

    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<PreferencesWindowController> controller;
    QStringList openedAddresses;

private:
    std::unique_ptr<UserDefaults> m_defaults;
};

} // namespace tarvel::test
