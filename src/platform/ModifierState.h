#pragma once

#include <Qt>

#include <optional>

namespace tarvel {

// The modifier keys held at this moment, for the option and shift variants
// of mouse gestures that read the keys at the moment of use rather than from
// an event. Option is Qt::AltModifier, Command is Qt::ControlModifier,
// Control is Qt::MetaModifier and Shift is Qt::ShiftModifier.
Qt::KeyboardModifiers currentModifiers();

// While set, currentModifiers() answers these flags instead of asking the
// window system; std::nullopt goes back to the real keyboard.
void setModifiersOverrideForTesting(std::optional<Qt::KeyboardModifiers> modifiers);

// Whether the option key (Alt) is held now.
bool isOptionKeyDown();

} // namespace tarvel
