/*
 * Builds a temporary folder holding one entry of several kinds (files, links, a FIFO, a socket)
 * and checks which of them RegularFile agrees to read. The helpers make the entries first, then a
 * table pairs a path, a size limit and a link policy with the expected contents, where nullopt
 * stands for a refusal. The last part checks the two entry predicates, which judge the entry
 * itself and not what a link points to.
 */
#include "platform/RegularFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvel {
namespace {

// A bound Unix socket at path; the descriptor is left open for the test.
bool makeSocket(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name as long as sun_path is refused too, so that at least one zero byte from the
    // initialiser stays behind it and ends the path.
    if (descriptor < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

TEST(RegularFile, OnlyRegularFilesWithinTheSizeAreRead)
{
    const QString folder = test::makeTemporaryFolder();
    ASSERT_TRUE(writeFile(folder + "/small", "12345"));
    ASSERT_TRUE(writeFile(folder + "/empty", ""));
    ASSERT_TRUE(QFile::link(folder + "/small", folder + "/link"));
    // A symbolic link can be made before its target exists, so this succeeds.
    ASSERT_TRUE(QFile::link(folder + "/missing", folder + "/dangling"));
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "/link to a device"));
    // Nothing ever writes to the FIFO, so a read that opened it in blocking mode would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/fifo").constData(), 0600), 0);
    ASSERT_TRUE(makeSocket(folder + "/socket"));

    const struct {
        QString path;
        qint64 maximumSize;
        RegularFile::Links links;
        // An empty file gives an empty array, which differs from nullopt. The limit is inclusive:
        // five bytes pass with 5 and are refused with 4. The /dev/zero row has a limit of 2^40, so
        // only the kind of file can be the reason to refuse it.
        std::optional<QByteArray> contents;
    } cases[] = {
        { folder + "/small", 5, RegularFile::Links::Follow, QByteArray("12345") },
        { folder + "/small", 4, RegularFile::Links::Follow, std::nullopt },
        { folder + "/empty", 0, RegularFile::Links::Follow, QByteArray("") },
        { folder + "/link", 5, RegularFile::Links::Follow, QByteArray("12345") },
        { folder + "/link", 5, RegularFile::Links::Refuse, std::nullopt },
        { folder + "/dangling", 5, RegularFile::Links::Follow, std::nullopt },
        { folder + "/link to a device", 5, RegularFile::Links::Follow, std::nullopt },
        { folder + "/fifo", 5, RegularFile::Links::Follow, std::nullopt },
        { folder + "/socket", 5, RegularFile::Links::Follow, std::nullopt },
        { folder, 1 << 20, RegularFile::Links::Follow, std::nullopt },
        { "/dev/zero", qint64(1) << 40, RegularFile::Links::Follow, std::nullopt },
        { "/dev/null", 5, RegularFile::Links::Follow, std::nullopt },
        { folder + "/missing", 5, RegularFile::Links::Follow, std::nullopt },
        { QString(), 5, RegularFile::Links::Follow, std::nullopt },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(RegularFile::read(entry.path, entry.maximumSize, entry.links), entry.contents) << entry.path.toStdString();

    EXPECT_TRUE(RegularFile::isRegularFileEntry(folder + "/small"));
    EXPECT_TRUE(RegularFile::isFolderEntry(folder));
    // "/link" leads to a regular file that read() accepts when following, yet as an entry it is a
    // link, so both answers are false.
    for (const char* name : { "/link", "/dangling", "/fifo", "/socket", "/missing" }) {
        EXPECT_FALSE(RegularFile::isRegularFileEntry(folder + name)) << name;
        EXPECT_FALSE(RegularFile::isFolderEntry(folder + name)) << name;
    }
    ASSERT_TRUE(QFile::link(folder, folder + "/folder link"));
    EXPECT_FALSE(RegularFile::isFolderEntry(folder + "/folder link"));
}

} // namespace
} // namespace tarvel
