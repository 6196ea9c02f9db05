/*
 * Gives each test its own temporary folder, with the objects built on it in order of dependence
 * and taken down again around the global thread pool. Images enter through the controller's own
 * import of a PNG file, and keys go straight to its keyDown, so no window needs to be active.
 * Derived fixtures change settings through configureDefaults, which runs before the library,
 * preferences and controller exist.
 */
#pragma once

// A canvas window controller over a fresh library, defaults store and
// preferences, with captures made in code and keys sent as the window
// system sends them.

#include "analysis/Screenshot.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "model/Canvas.h"
#include "platform/InMemoryPasteboard.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "window/CanvasWindowController.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QThreadPool>

#include <memory>

namespace tarvel::test {

// Two coloured blocks on white, 400 × 300.
inline QImage makeFixtureImage(int width = 400, int height = 300)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 245));
    // The loops stop at the image's edges: a 100 × 60 image has the block only from (50, 40) to
    // (99, 59), and one no wider than 50 has none.
    for (int y = 40; y < std::min(120, height); ++y)
        for (int x = 50; x < std::min(150, width); ++x)
            image.setPixel(x, y, qRgb(220, 40, 40));
    return image;
}

class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTemporaryFolder();
        defaults = std::make_unique<UserDefaults>(root + QStringLiteral("/settings.ini"));
        // Written before configureDefaults is called, so a derived fixture can still change it.
        defaults->setBool(QStringLiteral("did-add-tips"), true);
        configureDefaults(*defaults);
        library = std::make_unique<Library>(root + QStringLiteral("/Screenshots"), *defaults);
        preferences = std::make_unique<Preferences>(*defaults);
        // This cache is shared by the whole process, so what an earlier test left in it is
        // dropped.
        Screenshot::clearCache();
        controller = std::make_unique<CanvasWindowController>(*preferences, *library, *defaults);
        // Keeps copying and pasting in the tests away from the system's clipboard.
        controller->setPasteboardForTesting(&pasteboard);
    }

    // The order matters. The controller goes first, then running jobs finish, then the events they
    // posted are delivered, and last the deferred deletions. The library, preferences and defaults
    // are still alive throughout, so late work can refer to them.
    void TearDown() override
    {
        controller.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Settings written before the controller reads them.
    virtual void configureDefaults(UserDefaults&) { }

    // An image file outside the library, as a user would open one.
    QString writeImageFile(const QString& name, const QImage& image = makeFixtureImage())
    {
        const QString path = root + QStringLiteral("/") + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    std::shared_ptr<LibraryItem> importImage(const QString& name = QStringLiteral("fixture.png"), const QImage& image = makeFixtureImage())
    {
        // A failed EXPECT does not end the function, so after a failed import the result is
        // whatever item is current.
        EXPECT_TRUE(controller->importFilesAtPaths({ writeImageFile(name, image) }));
        return controller->currentLibraryItem();
    }

    // Returns whether the controller took the key. The event carries no text, so only the key code
    // and modifiers can decide.
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        return controller->keyDown(&event);
    }

    // Dereferences without a check, so the controller must already have a canvas.
    Canvas& canvas() { return *controller->sharedCanvas(); }

    QString root;
    // Members are destroyed in reverse order, so the controller goes before the objects it was
    // given.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Library> library;
    std::unique_ptr<Preferences> preferences;
    InMemoryPasteboard pasteboard;
    std::unique_ptr<CanvasWindowController> controller;
};

} // namespace tarvel::test
