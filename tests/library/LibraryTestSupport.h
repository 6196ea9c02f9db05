/*
 * Gives the library tests a fixed setting: a temporary folder, a defaults store in a file, English
 * dates in New York time and a clock set by hand. SetUp() does not create the library folder, so
 * each test decides what stands at that path. The helpers write, read and list files and make
 * one-color pictures.
 */
#pragma once

#include "platform/DateFormatting.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace tarvel::test {

inline const QString libraryTimeZone = QStringLiteral("America/New_York");

inline QDateTime newYorkTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(libraryTimeZone.toLatin1()));
}

inline bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// An unreadable file gives an empty array, just as an empty one does.
inline QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray pngBytes(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A folder that does not exist also gives an empty list.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A fresh library folder and defaults store, English texts in New York time,
// and a clock the test sets.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateFormatting::setOverride(QStringLiteral("en_US"), libraryTimeZone);
        root = makeTemporaryFolder();
        libraryFolder = root + QStringLiteral("/Screenshots");
        defaultsPath = root + QStringLiteral("/settings.ini");
        defaults = std::make_unique<UserDefaults>(defaultsPath);
        now = newYorkTime(2015, 3, 7, 14, 5, 9);
    }

    void TearDown() override { DateFormatting::clearOverride(); }

    // The function reads now at each call, so assigning to it moves the time for libraries already
    // made.
    std::function<QDateTime()> clock()
    {
        return [this] { return now; };
    }

    // A store over the same file, as the next start of the program sees it.
    void restartDefaults()
    {
        // The new store is built before the assignment destroys the old one, so the values have to
        // be in the file by then.
        defaults->synchronize();
        defaults = std::make_unique<UserDefaults>(defaultsPath);
    }

    QString root;
    QString libraryFolder;
    QString defaultsPath;
    std::unique_ptr<UserDefaults> defaults;
    QDateTime now;
};

} // namespace tarvel::test
