/*
 * Checks how the autostart entry is written, left alone, replaced and removed, and how a program
 * path is quoted in it. The fixture points XDG_CONFIG_HOME at a fresh folder for each test, so
 * entries land in its autostart subfolder. The tests act through LoginItem's static calls and
 * judge the result from the file system. Steps within a test build on one another, as the file
 * left by one call is the next one's starting state.
 */
#include "system/LoginItem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tarvel {
namespace {

const QString identifier = QStringLiteral("org.example.LaunchTarvel");

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows links, as stat does, and answers 0 when the path cannot be read. An unchanged inode
// shows that the file was left in place, where a new file moved over it would bring another
// number.
ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QString execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configFolder = test::makeTemporaryFolder();
        // TearDown puts this value back, so that later tests see the folder the run started with.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configFolder.toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfigHome); }

    QString configFolder;
    QByteArray savedConfigHome;
};

TEST_F(LoginItemTest, TheEntryIsWrittenInTheAutostartFolderAndRemoved)
{
    const QString path = configFolder + "/autostart/" + identifier + ".desktop";
    EXPECT_EQ(LoginItem::autostartEntryPath(identifier), path);
    // Removing what is not there is no failure.
    EXPECT_TRUE(LoginItem::setEnabled(identifier, false, "/usr/bin/tarvel"));

    ASSERT_TRUE(LoginItem::setEnabled(identifier, true, "/usr/bin/tarvel"));
    const QByteArray entry = contentsOf(path);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ(execLine(entry), QStringLiteral("/usr/bin/tarvel --background"));
    // Written whole, with nothing left beside it.
    EXPECT_EQ(QDir(configFolder + "/autostart").entryList(QDir::Files | QDir::Hidden), QStringList { identifier + ".desktop" });

    // Asking again leaves the entry as it is: the same file, not a copy.
    const ino_t written = inodeOf(path);
    EXPECT_TRUE(LoginItem::setEnabled(identifier, true, "/usr/bin/tarvel"));
    EXPECT_EQ(inodeOf(path), written);

    // A link in the entry's place is replaced, not written through.
    const QString elsewhere = configFolder + "/elsewhere.txt";
    ASSERT_TRUE(QFile::remove(path));
    // The link dangles, since elsewhere.txt is never made. A write through the link would create
    // that file, which the check on it below would catch.
    ASSERT_TRUE(QFile::link(elsewhere, path));
    ASSERT_TRUE(LoginItem::setEnabled(identifier, true, "/opt/tarvel/bin/tarvel"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(execLine(contentsOf(path)), QStringLiteral("/opt/tarvel/bin/tarvel --background"));

    EXPECT_TRUE(LoginItem::setEnabled(identifier, false, "/opt/tarvel/bin/tarvel"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(LoginItemTest, WhatCannotBeWrittenFails)
{
    // A relative program would start whatever lies at that name in the
    // session's folder.
    EXPECT_FALSE(LoginItem::setEnabled(identifier, true, "tarvel"));
    EXPECT_FALSE(LoginItem::setEnabled(identifier, true, QString()));
    for (const QString& bad : { QString(), QStringLiteral("../escape"), QStringLiteral(".hidden") })
        EXPECT_FALSE(LoginItem::setEnabled(bad, true, "/usr/bin/tarvel")) << bad.toStdString();
    // A file where the autostart folder should be.
    QFile blocker(configFolder + "/autostart");
    // With a plain file at this path the autostart folder cannot be made, so the call has to fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(LoginItem::setEnabled(identifier, true, "/usr/bin/tarvel"));
}

TEST_F(LoginItemTest, ExecArgumentsAreQuotedSoTheProgramGetsThemAsTheyAre)
{
    struct Case {
        QString argument;
        QString quoted;
    };
    // Two layers add up here. Quoting puts a backslash before a quote, backtick, dollar or
    // backslash, and the string escaping of desktop entries then doubles each backslash: $ becomes
    // \$ and then \\$, and a single backslash ends as four. A percent sign is doubled because it
    // starts a field code, and does not call for quotes by itself.
    const Case cases[] = {
        { "/usr/bin/tarvel", "/usr/bin/tarvel" },
        { "/home/a b/tarvel", R"("/home/a b/tarvel")" },
        { "/opt/$HOME/tarvel", R"("/opt/\\$HOME/tarvel")" },
        { "/opt/say\"hi\"/tarvel", R"("/opt/say\\"hi\\"/tarvel")" },
        { "/opt/back\\slash", R"("/opt/back\\\\slash")" },
        { "/opt/`id`/tarvel", R"("/opt/\\`id\\`/tarvel")" },
        { "/opt/100%/tarvel", "/opt/100%%/tarvel" },
        { "/opt/a;b", R"("/opt/a;b")" },
        { "", R"("")" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginItem::quotedExecArgument(c.argument), c.quoted) << c.argument.toStdString();
}

} // namespace
} // namespace tarvel
