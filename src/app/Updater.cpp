#include "app/Updater.h"

#include "platform/BuildInfo.h"

#include <limits>

namespace tarvel {

namespace {

const QString publicBetaText = QStringLiteral("Public Beta");
constexpr char16_t greekSmallLetterBeta = u'\u03B2';

// The integer a text starts with, read as a string's integer value is read:
// white space skipped, an optional sign, then digits; out-of-range values
// saturate, and no digits give 0.
qint64 leadingIntegerValue(const QString& text)
{
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace())
        ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    // Accumulated as a negative number, whose range is one larger.
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool saturated = false;
    for (; index < text.size() && text[index] >= u'0' && text[index] <= u'9'; ++index) {
        const int digit = text[index].unicode() - u'0';
        if (value < (minimum + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? minimum : std::numeric_limits<qint64>::max();
    if (negative)
        return value;
    return value == minimum ? std::numeric_limits<qint64>::max() : -value;
}

} // namespace

Updater& Updater::sharedInstance()
{
    static Updater updater;
    return updater;
}

void Updater::checkForUpdatesInBackground()
{
    // No backend: the distribution's package manager updates Tarvel.
}

void Updater::checkForUpdatesInForeground()
{
    // No backend: the distribution's package manager updates Tarvel.
}

QString Updater::displayVersion(const QString& versionText, const QString& buildNumber)
{
    const qint64 number = leadingIntegerValue(versionText == publicBetaText ? buildNumber : versionText);
    return QString(QChar(greekSmallLetterBeta)) + QString::number(number);
}

QString Updater::displayVersion(const QString& versionText)
{
    return displayVersion(versionText, QString::fromUtf8(buildinfo::buildNumber));
}

void Updater::formatVersion(QString& currentVersion, QString& offeredVersion) const
{
    currentVersion = displayVersion(currentVersion);
    offeredVersion = displayVersion(offeredVersion);
}

} // namespace tarvel
