/*
 * Checks where the data folder lies and that asking for its path also creates it. The tests steer
 * the lookup through XDG_DATA_HOME: they set it, unset it or aim it at a place where no folder can
 * be made. A scope object comes first in each, as it must save the value before the test changes
 * it.
 */
#include "platform/ApplicationSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvel {
namespace {

// Points XDG_DATA_HOME elsewhere for one test and puts it back afterwards.
class DataHomeScope final {
public:
    DataHomeScope()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
    }
    ~DataHomeScope() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

TEST(ApplicationSupport, IsTarvelInTheDataFolderCreatedWithItsParents)
{
    DataHomeScope scope;
    const QString dataHome = test::makeTemporaryFolder() + "/not/yet/there";
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());

    const QString folder = ApplicationSupport::folderPath();
    EXPECT_EQ(folder, dataHome + "/tarvel");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Asking again once the folder exists gives the same path, not a failure.
    EXPECT_EQ(ApplicationSupport::folderPath(), folder);
}

TEST(ApplicationSupport, DefaultsToTheLocalShareFolderOfHome)
{
    DataHomeScope scope;
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ApplicationSupport::folderPath(), QDir::homePath() + "/.local/share/tarvel");
}

TEST(ApplicationSupport, IsNullWhenTheFolderCannotBeMade)
{
    DataHomeScope scope;
    const QString base = test::makeTemporaryFolder();

    // A plain file takes the name that the folder needs.
    QFile blocking(base + "/tarvel");
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    qputenv("XDG_DATA_HOME", base.toLocal8Bit());
    EXPECT_TRUE(ApplicationSupport::folderPath().isNull());

    // Here the file stands in the middle of the path, so the parents cannot be made either.
    qputenv("XDG_DATA_HOME", (base + "/tarvel/data").toLocal8Bit());
    EXPECT_TRUE(ApplicationSupport::folderPath().isNull());
}

} // namespace
} // namespace tarvel
