/*
 * Checks a settings store kept in an INI file: which kinds of value survive a restart, how typed
 * reads convert them, and how registered defaults and unreadable entries behave. A restart is
 * played by synchronizing one UserDefaults, copying its file and opening the copy with a second
 * instance, so the answers come from the text on disk. Other tests write the file by hand,
 * including entries whose encoded data claims huge sizes or is damaged. Such entries have to come
 * back as plain text.
 */
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QRect>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace tarvel {
namespace {

// The config folder is not created here, so a store at this path has to make it when it writes.
QString newStorePath()
{
    return test::makeTemporaryFolder() + "/config/tarvel.ini";
}

// A copy of the file under a new name is parsed from disk, never served
// from the settings cache of this process.
QString copiedFromDisk(const QString& path)
{
    const QString copy = test::makeTemporaryFolder() + "/copy.ini";
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and works only in
    // void functions.
    EXPECT_TRUE(QFile::copy(path, copy));
    return copy;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here leaves only this helper; the calling test goes on. The contents reach the
    // disk when the QFile is destroyed at the end.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(UserDefaults, ValuesKeepTheirKindAcrossARestart)
{
    // Holds a bool, a number and a text, to show that values keep their kinds inside nested
    // dictionaries too.
    QVariantMap nested { { "zoomsIn", true }, { "count", 3 }, { "name", "zoom" } };
    const struct {
        const char* key;
        QVariant value;
        // Differs from the kind put in only for the "int" row, since a stored int comes back as a
        // 64-bit integer. Texts such as "@Integer(5)" or "@@x" look like type tags and must still
        // return as the same text, and "5" must not turn into a number. The "data" row passes its
        // length of 4 because the array would otherwise end at its zero byte.
        QMetaType::Type expectedType;
    } cases[] = {
        { "integer", QVariant(qint64(42)), QMetaType::LongLong },
        { "negative", QVariant(qint64(-7)), QMetaType::LongLong },
        { "large", QVariant(std::numeric_limits<qint64>::max()), QMetaType::LongLong },
        { "int", QVariant(int(5)), QMetaType::LongLong },
        { "true", QVariant(true), QMetaType::Bool },
        { "false", QVariant(false), QMetaType::Bool },
        { "double", QVariant(0.1), QMetaType::Double },
        { "time", QVariant(6.5e8 + 0.125), QMetaType::Double },
        { "string", QVariant(QString("hello")), QMetaType::QString },
        { "numeric text", QVariant(QString("5")), QMetaType::QString },
        { "empty text", QVariant(QString("")), QMetaType::QString },
        { "commas", QVariant(QString("key,^$,0015")), QMetaType::QString },
        { "at sign", QVariant(QString("@ByteArray(x)")), QMetaType::QString },
        { "tag look-alike", QVariant(QString("@Integer(5)")), QMetaType::QString },
        { "double at", QVariant(QString("@@x")), QMetaType::QString },
        { "unicode", QVariant(QString::fromUtf8("Größe \u2009\u00D7 = ok")), QMetaType::QString },
        { "data", QVariant(QByteArray("\x01R\x00\xff", 4)), QMetaType::QByteArray },
        { "dictionary", QVariant(QVariantMap { { "zoom", nested }, { "selectedToolName", "zoom" } }), QMetaType::QVariantMap },
        { "list", QVariant(QVariantList { 1, "two", 3.5 }), QMetaType::QVariantList },
        { "date", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)), QMetaType::QDateTime },
        { "local date", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30))), QMetaType::QDateTime },
        { "offset date", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::OffsetFromUTC, 3600)), QMetaType::QDateTime },
        { "zoned date", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), QTimeZone("Europe/Paris"))), QMetaType::QDateTime },
        { "offset zone date", QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), QTimeZone(7200))), QMetaType::QDateTime },
        { "texts", QVariant(QStringList { "a", "", "ü" }), QMetaType::QStringList },
        { "kinds in a list", QVariant(QVariantList { float(0.5), QChar(u'x'), QDate(2020, 1, 2), QTime(3, 4), QByteArray(), QString() }),
            QMetaType::QVariantList },
        { "hash", QVariant(QVariantHash { { "a", 1.5 } }), QMetaType::QVariantHash },
    };

    const QString path = newStorePath();
    {
        UserDefaults defaults(path);
        for (const auto& entry : cases)
            defaults.setObject(entry.key, entry.value);
        ASSERT_TRUE(defaults.synchronize());
        // Before the restart the values read back the same way.
        for (const auto& entry : cases) {
            EXPECT_EQ(defaults.objectForKey(entry.key).metaType().id(), int(entry.expectedType)) << entry.key;
        }
    }

    UserDefaults reloaded(copiedFromDisk(path));
    for (const auto& entry : cases) {
        const QVariant value = reloaded.objectForKey(entry.key);
        EXPECT_EQ(value.metaType().id(), int(entry.expectedType)) << entry.key;
        // The "int" row holds an int while the store answers with a LongLong, so integers are
        // compared by number.
        if (entry.expectedType == QMetaType::LongLong)
            EXPECT_EQ(value.toLongLong(), entry.value.toLongLong()) << entry.key;
        else
            EXPECT_EQ(value, entry.value) << entry.key;
    }
    // Goes two dictionaries deep: a flag flattened to the text "true" on its way to disk would
    // fail here.
    EXPECT_EQ(reloaded.dictionaryForKey("dictionary").value("zoom").toMap().value("zoomsIn").metaType().id(), int(QMetaType::Bool));
}

TEST(UserDefaults, TypedReadsAreLenient)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QVariant value;
        // Doubles lose their fraction towards zero (3.9 gives 3, -3.9 gives -3), 1e300 is held at
        // the largest qint64, and not-a-number gives 0. Text is read up to the first character
        // that does not fit an integer: "  -7 px" gives -7, and "3.5e2" gives 3 although it reads
        // as 350 as a double.
        qint64 integer;
        double real;
        // Does not simply follow the integer: "YES" and "true" are true though their integer is 0,
        // and so is not-a-number. "abc" and the empty text are false.
        bool boolean;
        QString string; // null when stringForKey answers null
        // True only for stored bytes. The text "12abc" is not data, just as the bytes "12" are not
        // a string or a number.
        bool isData;
    } cases[] = {
        { "integer", qint64(42), 42, 42, true, "42", false },
        { "zero", qint64(0), 0, 0, false, "0", false },
        { "double", 3.9, 3, 3.9, true, "3.9", false },
        { "negative double", -3.9, -3, -3.9, true, "-3.9", false },
        { "huge double", 1e300, std::numeric_limits<qint64>::max(), 1e300, true, "1e+300", false },
        { "not a number", nan, 0, 0, true, "nan", false },
        { "true", true, 1, 1, true, "1", false },
        { "false", false, 0, 0, false, "0", false },
        { "leading integer", QString("12abc"), 12, 12, true, "12abc", false },
        { "white space and sign", QString("  -7 px"), -7, -7, true, "  -7 px", false },
        { "fraction text", QString("2.54cm"), 2, 2.54, true, "2.54cm", false },
        { "exponent text", QString("3.5e2"), 3, 350, true, "3.5e2", false },
        { "word", QString("abc"), 0, 0, false, "abc", false },
        { "yes", QString("YES"), 0, 0, true, "YES", false },
        { "true text", QString("true"), 0, 0, true, "true", false },
        { "zeros then digit", QString("007"), 7, 7, true, "007", false },
        { "empty text", QString(""), 0, 0, false, "", false },
        { "data", QByteArray("12"), 0, 0, false, {}, true },
        { "dictionary", QVariantMap { { "a", 1 } }, 0, 0, false, {}, false },
    };

    const QString path = newStorePath();
    {
        UserDefaults defaults(path);
        for (const auto& entry : cases)
            defaults.setObject(entry.name, entry.value);
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reloaded(copiedFromDisk(path));
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(reloaded.integerForKey(entry.name), entry.integer);
        // Not-a-number compares unequal even to itself, so an equality check could never pass for
        // that row.
        if (std::isnan(entry.value.toDouble()))
            EXPECT_TRUE(std::isnan(reloaded.doubleForKey(entry.name)));
        else
            EXPECT_DOUBLE_EQ(reloaded.doubleForKey(entry.name), entry.real);
        EXPECT_EQ(reloaded.boolForKey(entry.name), entry.boolean);
        // A null QString equals an empty one under ==, so the rows that expect null need isNull()
        // to tell the two apart.
        if (entry.string.isNull())
            EXPECT_TRUE(reloaded.stringForKey(entry.name).isNull());
        else
            EXPECT_EQ(reloaded.stringForKey(entry.name), entry.string);
        EXPECT_EQ(!reloaded.dataForKey(entry.name).isNull(), entry.isData);
    }
    EXPECT_EQ(reloaded.integerForKey("missing"), 0);
    EXPECT_FALSE(reloaded.boolForKey("missing"));
    EXPECT_TRUE(reloaded.stringForKey("missing").isNull());
    EXPECT_TRUE(reloaded.dataForKey("missing").isNull());
    EXPECT_TRUE(reloaded.dictionaryForKey("missing").isEmpty());
}

TEST(UserDefaults, RegisteredDefaultsAnswerOnlyForMissingKeys)
{
    UserDefaults defaults(newStorePath());
    defaults.registerDefaults({ { "scaleMode", qint64(1) }, { "name", QString("") }, { "other", 5 } });
    // A second registration merges into the first: "other" changes from 5 to 6, while "scaleMode"
    // and "name" stay registered.
    defaults.registerDefaults({ { "other", 6 } });

    EXPECT_EQ(defaults.integerForKey("scaleMode"), 1);
    EXPECT_EQ(defaults.integerForKey("other"), 6);
    EXPECT_EQ(defaults.stringForKey("name"), QString(""));
    // The comparison above would accept a null string as well; this shows that a registered empty
    // text counts as an answer.
    EXPECT_FALSE(defaults.stringForKey("name").isNull());
    // A registered default is visible to reads but does not count as stored.
    EXPECT_FALSE(defaults.hasStoredValueForKey("scaleMode"));

    defaults.setInteger("scaleMode", 3);
    EXPECT_TRUE(defaults.hasStoredValueForKey("scaleMode"));
    EXPECT_EQ(defaults.integerForKey("scaleMode"), 3);

    // Removing the stored 3 uncovers the registered 1 again.
    defaults.removeObjectForKey("scaleMode");
    EXPECT_EQ(defaults.integerForKey("scaleMode"), 1);

    defaults.setInteger("scaleMode", 2);
    // Storing an invalid QVariant has the effect of removing the key, not of storing an empty
    // value over the default.
    defaults.setObject("scaleMode", QVariant());
    EXPECT_FALSE(defaults.hasStoredValueForKey("scaleMode"));
    EXPECT_EQ(defaults.integerForKey("scaleMode"), 1);
}

TEST(UserDefaults, SynchronizeWritesTheFileAndReportsFailure)
{
    const QString path = newStorePath();
    UserDefaults defaults(path);
    defaults.setBool("did-add-tips", true);
    defaults.setDouble("Beacon", 1.5);
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(QFile::exists(path));

    // The file is opened again so that both values are seen to come from what synchronize wrote,
    // with the double still a Double.
    UserDefaults reloaded(copiedFromDisk(path));
    EXPECT_TRUE(reloaded.boolForKey("did-add-tips"));
    EXPECT_EQ(reloaded.objectForKey("Beacon").metaType().id(), int(QMetaType::Double));

    // A folder that is a file cannot be made, whoever runs the test.
    const QString blocker = test::makeTemporaryFolder() + "/file";
    writeFile(blocker, "x");
    // The parent of this store is the file made above, so no config folder can be created and
    // synchronize has to return false.
    UserDefaults unwritable(blocker + "/tarvel.ini");
    unwritable.setInteger("iconMode", 1);
    EXPECT_FALSE(unwritable.synchronize());
}

TEST(UserDefaults, ReadsAHandWrittenFile)
{
    const QString path = test::makeTemporaryFolder() + "/hand.ini";
    writeFile(path,
        "[General]\n"
        "iconMode=2\n"
        "usesOverlayWindow=false\n"
        "preferredDisplayName=Built-in Display\n"
        "placedGuideColor=not colour data\n"
        "customScaleMultiplier=@Double(oops\n");
    UserDefaults defaults(path);
    // Values typed by hand carry no type tag, so the typed reads have to make the number and the
    // flag out of text.
    EXPECT_EQ(defaults.integerForKey("iconMode"), 2);
    EXPECT_FALSE(defaults.boolForKey("usesOverlayWindow"));
    EXPECT_EQ(defaults.stringForKey("preferredDisplayName"), "Built-in Display");
    // Ordinary text under a key that is read as data gives null, not the bytes of the text.
    EXPECT_TRUE(defaults.dataForKey("placedGuideColor").isNull());
    // The tag has no closing bracket, so the whole value is kept as the text it is.
    EXPECT_EQ(defaults.stringForKey("customScaleMultiplier"), "@Double(oops");
}

QByteArray streamed(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The byte layout of a stream depends on its version. Pinning it keeps these bytes the same
    // under later Qt releases.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << value;
    return bytes;
}

// QDataStream writes integers with the highest byte first by default, so the hand-made pieces
// follow that order: 0x7fffffff becomes 7f ff ff ff.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// A variant header: the type and the null flag.
QByteArray variantHeader(QMetaType::Type type)
{
    // Appends a char, which adds one real zero byte and makes five in all. A string literal would
    // end at that zero and add nothing.
    return bigEndian32(quint32(type)) + '\0';
}

TEST(UserDefaults, CraftedStoredDataIsNeverDecodedIntoHugeAllocations)
{
    // Wrapped in a hundred lists, one inside the other, this value is well formed but far deeper
    // than the store accepts.
    QVariant deep = 1.0;
    for (int level = 0; level < 100; ++level)
        deep = QVariantList { deep };
    const struct {
        const char* name;
        // The rows with huge counts end right after the count, so a decoder that reserved memory
        // for it would ask for gigabytes on behalf of a few bytes. The others are real streams
        // spoiled in one way each: nested too deep, of a kind that is not accepted, followed by an
        // extra byte, missing the last three bytes, or 2 MiB long.
        QByteArray data;
    } cases[] = {
        { "list of four billion", variantHeader(QMetaType::QVariantList) + bigEndian32(0xfffffff0u) },
        { "dictionary of four billion", variantHeader(QMetaType::QVariantMap) + bigEndian32(0xfffffff0u) + bigEndian32(0) },
        { "texts of four billion", variantHeader(QMetaType::QStringList) + bigEndian32(0xfffffff0u) },
        { "text of four gigabytes", variantHeader(QMetaType::QString) + bigEndian32(0xfffffff0u) },
        { "data of four gigabytes", variantHeader(QMetaType::QByteArray) + bigEndian32(0xfffffff0u) },
        { "list in a list", variantHeader(QMetaType::QVariantList) + bigEndian32(1) + variantHeader(QMetaType::QVariantList) + bigEndian32(0x7fffffffu) },
        { "deep", streamed(deep) },
        { "another kind", streamed(QVariant(QRect(1, 2, 3, 4))) },
        { "bytes after the value", streamed(QVariant(1.5)) + "x" },
        { "cut short", streamed(QVariant(QVariantList { 1.5, 2.5 })).chopped(3) },
        { "too large", streamed(QVariant(QByteArray(2 << 20, 'x'))) },
    };
    const QString path = test::makeTemporaryFolder() + "/crafted.ini";
    // Written by hand because setObject could only store values that are sound. Base64 keeps the
    // raw bytes on one line of the INI file.
    QByteArray file = "[General]\n";
    for (const auto& entry : cases)
        file += QByteArray(entry.name).replace(' ', '_') + "=@@Variant(" + entry.data.toBase64() + ")\n";
    writeFile(path, file);
    UserDefaults defaults(path);
    for (const auto& entry : cases) {
        // Must replace spaces exactly as the keys were written above; otherwise the lookup would
        // miss the entry and test an absent key.
        const QString key = QString::fromLatin1(entry.name).replace(' ', '_');
        // What cannot be decoded stays the text it is.
        EXPECT_EQ(defaults.objectForKey(key).metaType().id(), int(QMetaType::QString)) << entry.name;
        // The typed read must agree: the text left behind is not taken for a dictionary, not even
        // in the row that was written as one.
        EXPECT_TRUE(defaults.dictionaryForKey(key).isEmpty()) << entry.name;
    }
}

TEST(UserDefaults, StandardStoreLivesInTheConfigFolder)
{
    // On Linux GenericConfigLocation follows XDG_CONFIG_HOME, so the standard store moves with
    // that variable, as the last check confirms.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tarvel/tarvel.ini";
    EXPECT_EQ(UserDefaults::standardUserDefaults().filePath(), expected);
    EXPECT_TRUE(expected.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

} // namespace
} // namespace tarvel
