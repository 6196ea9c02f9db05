// Every test program starts here: it points the home, config, data, runtime
// and temporary folders at a fresh temporary folder, so that no test touches
// the user's own files, then makes the application object the code under
// test expects.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + "/tarvel-home-XXXXXX");
    if (!root.isValid())
        return 2;
    const QString base = root.path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        { "HOME", "home" },
        { "XDG_CONFIG_HOME", "config" },
        { "XDG_DATA_HOME", "data" },
        { "XDG_CACHE_HOME", "cache" },
        { "XDG_RUNTIME_DIR", "runtime" },
        { "TMPDIR", "tmp" },
    };
    for (const auto& entry : folders) {
        const QString path = base + "/" + entry.folder;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(entry.variable, path.toLocal8Bit());
    }

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
