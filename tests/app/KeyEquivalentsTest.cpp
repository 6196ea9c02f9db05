/*
 * Checks which key events stand for a named action and which object then receives it. The first
 * tests pass made-up QKeyEvents straight to the lookup functions. The later ones build a small
 * window and send a key from one of its children, so that the action travels from the child over
 * the window to its controller. RecordingController notes what reaches it; as it declares Q_OBJECT
 * in a .cpp file, the .moc file has to be included at the end.
 */
#include "app/KeyEquivalents.h"
#include "window/ResponderChain.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvel {
namespace {

QByteArray actionFor(int key, Qt::KeyboardModifiers modifiers)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return KeyEquivalents::actionForKeyEvent(&event);
}

TEST(KeyEquivalentsTest, TheTableOfRoutedKeys)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* action;
    } cases[] = {
        { Qt::Key_C, Qt::ControlModifier, "copy" },
        { Qt::Key_V, Qt::ControlModifier, "paste" },
        { Qt::Key_X, Qt::ControlModifier, "cut" },
        { Qt::Key_Z, Qt::ControlModifier, "undo" },
        { Qt::Key_A, Qt::ControlModifier, "selectAll" },
        { Qt::Key_W, Qt::ControlModifier, "performClose" },
        { Qt::Key_M, Qt::ControlModifier, "performMiniaturize" },
        { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo" },
        // Only exactly these modifiers count.
        { Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, nullptr },
        { Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, nullptr },
        { Qt::Key_C, Qt::ControlModifier | Qt::KeypadModifier, nullptr },
        { Qt::Key_C, Qt::MetaModifier, nullptr },
        { Qt::Key_C, Qt::NoModifier, nullptr },
        { Qt::Key_Y, Qt::ControlModifier, nullptr },
        { Qt::Key_D, Qt::ControlModifier, nullptr },
    };
    // A null action becomes a null QByteArray, which equals any empty one, so a key without an
    // action may give either.
    for (const auto& entry : cases)
        EXPECT_EQ(actionFor(entry.key, entry.modifiers), QByteArray(entry.action)) << entry.key << " " << int(entry.modifiers);
}

TEST(KeyEquivalentsTest, OnlyRealSpaceBarReleasesCount)
{
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // The last argument marks the event as auto-repeat, which comes while the key is still held
    // down.
    const QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
    // Unlike the routed keys, the space bar counts whatever the state of shift.
    const QKeyEvent shifted(QEvent::KeyRelease, Qt::Key_Space, Qt::ShiftModifier);
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    const QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(KeyEquivalents::isSpaceBarRelease(&release));
    EXPECT_TRUE(KeyEquivalents::isSpaceBarRelease(&shifted));
    EXPECT_FALSE(KeyEquivalents::isSpaceBarRelease(&repeated));
    EXPECT_FALSE(KeyEquivalents::isSpaceBarRelease(&press));
    EXPECT_FALSE(KeyEquivalents::isSpaceBarRelease(&other));
}

// Stands in for the canvas window's controller.
class RecordingController final : public QObject {
    Q_OBJECT

public:
    QList<QByteArray> performed;
    QObject* lastSender = nullptr;

public slots:
    void copy(QObject* sender)
    {
        performed.append("copy");
        lastSender = sender;
    }
    // There is no redo slot here, and the refused redo below depends on that.
    void undo(QObject*) { performed.append("undo"); }
};

TEST(KeyEquivalentsTest, ActionsGoToTheFirstResponderThatTakesThem)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("some text"), &window);
    auto* plain = new QWidget(&window);
    layout->addWidget(field);
    layout->addWidget(plain);
    RecordingController controller;
    ResponderChain::setWindowController(&window, &controller);
    QObject sender;

    const QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    const QKeyEvent redo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    const QKeyEvent duplicate(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);

    // From a plain view the chain reaches the window's controller.
    EXPECT_TRUE(KeyEquivalents::sendKeyEquivalent(&copy, plain, &sender));
    EXPECT_EQ(controller.performed, QList<QByteArray> { "copy" });
    // The sender arrives unchanged at the end of the chain.
    EXPECT_EQ(controller.lastSender, &sender);
    // A text field copies its own selection.
    field->selectAll();
    EXPECT_TRUE(KeyEquivalents::sendKeyEquivalent(&copy, field, &sender));
    // Still 1: QLineEdit has a copy() slot of its own and comes before the controller in the
    // chain.
    EXPECT_EQ(controller.performed.size(), 1);
    // Nobody along the chain redoes: the key is delivered as usual.
    EXPECT_FALSE(KeyEquivalents::sendKeyEquivalent(&redo, plain, &sender));
    // Refused for another reason than redo: Ctrl+D names no action at all, while redo is an action
    // that nobody from the plain view onwards offers. The text field would not do as a start for
    // redo, since QLineEdit has that slot.
    EXPECT_FALSE(KeyEquivalents::sendKeyEquivalent(&duplicate, plain, &sender));
    EXPECT_EQ(ResponderChain::targetForAction("undo", plain), &controller);
    // The field is chosen because it has an undo() slot, although nothing was typed there that
    // could be undone.
    EXPECT_EQ(ResponderChain::targetForAction("undo", field), field);
    // The chain runs from the window over its controller to the application and ends with null.
    EXPECT_EQ(ResponderChain::nextResponder(&window), &controller);
    EXPECT_EQ(ResponderChain::nextResponder(&controller), qApp);
    EXPECT_EQ(ResponderChain::nextResponder(qApp), nullptr);
}

TEST(KeyEquivalentsTest, AWindowWithoutItsOwnCloseClosesItself)
{
    QWidget window;
    auto* child = new QWidget(&window);
    window.show();
    // If the window were not visible at first, the last check would pass without any close.
    ASSERT_TRUE(window.isVisible());
    const QKeyEvent close(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    // No controller is set here, so performClose has to end at the window that holds the child. A
    // null sender is allowed.
    EXPECT_TRUE(KeyEquivalents::sendKeyEquivalent(&close, child, nullptr));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace tarvel

#include "KeyEquivalentsTest.moc"
