/*
 * Turns version texts into their β form: formatVersion passes each text through the one-argument
 * displayVersion, which supplies this build's number to the two-argument one.
 */
#include "app/Updater.h"

#include "platform/BuildInfo.h"
#include "platform/NumberParsing.h"

#include <limits>

namespace tarvel {

namespace {

const QString publicBetaText = QStringLiteral("Public Beta");
constexpr char16_t greekSmallLetterBeta = u'\u03B2';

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
    // The match is exact, case included: with build number "57", "Public Beta" gives 57, but
    // "public beta" is parsed itself and gives 0.
    const qint64 number = NumberParsing::leadingInteger(versionText == publicBetaText ? buildNumber : versionText);
    return QString(QChar(greekSmallLetterBeta)) + QString::number(number);
}

QString Updater::displayVersion(const QString& versionText)
{
    return displayVersion(versionText, QString::fromUtf8(buildinfo::buildNumber));
}

void Updater::formatVersion(QString& currentVersion, QString& offeredVersion) const
{
    // Overwrites its input, so call it once per text: "57" becomes "β57", which has no leading
    // integer and would next become "β0".
    currentVersion = displayVersion(currentVersion);
    offeredVersion = displayVersion(offeredVersion);
}

} // namespace tarvel
