#pragma once

#include <QString>

namespace tarvel {

// Tarvel's own web addresses, in one place for the About window and the
// menus.
inline const QString ProductWebPageAddress = QStringLiteral("https://tarvel.org/");
inline const QString ContactPageAddress = QStringLiteral("https://tarvel.org/contact/");

} // namespace tarvel
