/*
 * Checks that an atomic write replaces the entry at a path and does not follow links out of the
 * folder. The fixture makes a temporary root with two sibling folders: the library that is written
 * to, and an outside folder holding one file. The link tests plant links from the first to the
 * second, write, then check that the outside file and the outside listing are unchanged.
 */
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tarvel {
namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so this cannot tell a missing file from an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = test::makeTemporaryFolder();
        folder = root + "/library";
        outside = root + "/outside";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(writeFile(outside + "/precious", "keep me"));
    }

    QString root;
    QString folder;
    QString outside;
};

TEST_F(AtomicFileTest, WhateverIsAtTheNameIsReplacedByARegularFileNeverWrittenThrough)
{
    // Each name labels its case and is also the file name in the folder, so the cases do not
    // disturb each other. Writing through the dangling link would create "created" outside, which
    // the listing of that folder below would show.
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        { "nothing", [](const QString&) { return true; } },
        { "regular file", [](const QString& path) { return writeFile(path, "old"); } },
        { "link to a file outside", [this](const QString& path) { return QFile::link(outside + "/precious", path); } },
        { "dangling link", [this](const QString& path) { return QFile::link(outside + "/created", path); } },
        { "link to a folder outside", [this](const QString& path) { return QFile::link(outside, path); } },
        { "FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; } },
    };
    for (const auto& entry : cases) {
        const QString path = folder + "/" + entry.name;
        ASSERT_TRUE(entry.make(path)) << entry.name;
        EXPECT_TRUE(writeFileAtomically(path, "new")) << entry.name;
        // Reading through a link to a file would also give "new", so the kind of entry is checked
        // on its own.
        EXPECT_TRUE(RegularFile::isRegularFileEntry(path)) << entry.name;
        EXPECT_EQ(contentsOf(path), "new") << entry.name;
    }
    EXPECT_EQ(contentsOf(outside + "/precious"), "keep me");
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "precious" });
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(), std::size(cases));
}

TEST_F(AtomicFileTest, AFolderThatIsALinkIsNotWrittenInto)
{
    ASSERT_TRUE(QFile::link(outside, folder + "/linked item"));
    EXPECT_FALSE(writeFileAtomically(folder + "/linked item/precious", "new"));
    // The first write names a file that exists behind the link, this one a name that does not;
    // both must fail.
    EXPECT_FALSE(writeFileAtomically(folder + "/linked item/thumbnail.png", "new"));
    EXPECT_EQ(contentsOf(outside + "/precious"), "keep me");
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "precious" });
}

TEST_F(AtomicFileTest, AFolderAtTheNameStaysAndTheWriteFails)
{
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    EXPECT_FALSE(writeFileAtomically(folder + "/sub", "new"));
    EXPECT_TRUE(QFileInfo(folder + "/sub").isDir());
    // A leftover temporary file would appear next to "sub".
    EXPECT_EQ(QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "sub" });
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions)
{
    const QString path = folder + "/private";
    ASSERT_TRUE(writeFile(path, "old"));
    // The mode is set explicitly because that of a newly created file depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits: 0100600 & 07777 is 0600.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

} // namespace
} // namespace tarvel
