/*
 * Pins down how a Qt key press becomes the single UTF-16 character that shortcut code can compare.
 * Key code and modifiers go in through one helper, and either a typed character, a named constant
 * for arrows and deletion keys, or 0 comes out. A separate group of checks covers the reduction of
 * a modifier set to the flags that tell shortcuts apart.
 */
#include "editor/KeyEventCharacters.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace tarvel {
namespace {

// The event is built without text, so the character can come only from the key code and the
// modifiers.
char16_t characterOf(int key, Qt::KeyboardModifiers modifiers)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return KeyEventCharacters::characterIgnoringModifiers(&event);
}

TEST(KeyEventCharactersTest, CharactersAsTypedWithShiftOnly)
{
    // Qt::Key_D has the code of the capital letter, so without Shift the lower-case form has to be
    // made: Control+D gives 'd', Control+Shift+Z gives 'Z'.
    EXPECT_EQ(characterOf(Qt::Key_D, Qt::ControlModifier), u'd');
    EXPECT_EQ(characterOf(Qt::Key_D, Qt::ShiftModifier), u'D');
    EXPECT_EQ(characterOf(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), u'Z');
    // Qt names shifted punctuation by the character the layout types.
    EXPECT_EQ(characterOf(Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier), u'}');
    EXPECT_EQ(characterOf(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier), u'+');
    EXPECT_EQ(characterOf(Qt::Key_Equal, Qt::ControlModifier), u'=');
    EXPECT_EQ(characterOf(Qt::Key_Semicolon, Qt::ControlModifier), u';');
    EXPECT_EQ(characterOf(Qt::Key_2, Qt::NoModifier), u'2');
    EXPECT_EQ(characterOf(Qt::Key_Space, Qt::NoModifier), u' ');
}

TEST(KeyEventCharactersTest, FunctionKeysHaveThePlatformsCharacters)
{
    EXPECT_EQ(characterOf(Qt::Key_Up, Qt::NoModifier), KeyEventCharacters::upArrow);
    EXPECT_EQ(characterOf(Qt::Key_Down, Qt::ShiftModifier), KeyEventCharacters::downArrow);
    EXPECT_EQ(characterOf(Qt::Key_Left, Qt::ControlModifier), KeyEventCharacters::leftArrow);
    EXPECT_EQ(characterOf(Qt::Key_Right, Qt::NoModifier), KeyEventCharacters::rightArrow);
    EXPECT_EQ(characterOf(Qt::Key_Backspace, Qt::NoModifier), KeyEventCharacters::backspace);
    EXPECT_EQ(characterOf(Qt::Key_Delete, Qt::NoModifier), KeyEventCharacters::deleteCharacter);
    // A key that types nothing and has no constant gives 0, which callers can take as no
    // character.
    EXPECT_EQ(characterOf(Qt::Key_Shift, Qt::ShiftModifier), 0);
    EXPECT_EQ(characterOf(Qt::Key_F5, Qt::NoModifier), 0);
    EXPECT_TRUE(KeyEventCharacters::isArrow(KeyEventCharacters::rightArrow));
    EXPECT_FALSE(KeyEventCharacters::isArrow(u'a'));
}

TEST(KeyEventCharactersTest, ModifierSetDropsTheKeypadAndGroupFlags)
{
    EXPECT_EQ(KeyEventCharacters::modifierSet(Qt::ControlModifier | Qt::KeypadModifier), Qt::ControlModifier);
    EXPECT_EQ(KeyEventCharacters::modifierSet(Qt::GroupSwitchModifier), Qt::NoModifier);
    EXPECT_EQ(KeyEventCharacters::modifierSet(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier),
        Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace
} // namespace tarvel
