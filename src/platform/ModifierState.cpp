/*
 * Answers which modifier keys are held, taking a stored override first and asking Qt only when
 * none is set.
 */
#include "ModifierState.h"

#include <QGuiApplication>

namespace tarvel {

namespace {

std::optional<Qt::KeyboardModifiers>& modifiersOverride()
{
    static std::optional<Qt::KeyboardModifiers> value;
    return value;
}

} // namespace

Qt::KeyboardModifiers currentModifiers()
{
    // This tests whether an override is present, not its flags: an override of Qt::NoModifier
    // still hides the real keyboard.
    if (modifiersOverride())
        return *modifiersOverride();
    // Without an application object there is no keyboard to ask.
    if (!qGuiApp)
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

void setModifiersOverrideForTesting(std::optional<Qt::KeyboardModifiers> modifiers)
{
    modifiersOverride() = modifiers;
}

bool isOptionKeyDown()
{
    return currentModifiers().testFlag(Qt::AltModifier);
}

} // namespace tarvel
