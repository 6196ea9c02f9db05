/*
 * Checks that property lists survive writing and reading, and that bad input is refused without
 * harm to existing files. Values go through memory or a temporary file and are compared with what
 * went in; hand-built XML and binary data test the reader apart from the writer, and Python's
 * plistlib serves as an independent second party. Tests that need Python or a German locale are
 * skipped where these are not available. Those that change process-wide limits, signals or locales
 * restore them before they judge the results.
 */
#include "platform/PropertyList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <clocale>
#include <csignal>
#include <limits>
#include <sys/resource.h>

namespace tarvel {
namespace {

// Spelled out in UTC so that expected dates do not depend on the time zone of the test machine.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::UTC);
}

QByteArray fileContents(const QString& path)
{
    // A file that cannot be opened reads as a null array, so comparisons with expected contents
    // fail rather than crash.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // A short write counts as failure; the file is closed when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Runs a Python script with the given arguments and answers its standard
// output; null when Python is missing or the script fails.
QByteArray runPython(const QString& script, const QStringList& arguments)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    // With -c, Python puts the script's own arguments from sys.argv[1] on.
    process.start(python, QStringList { QStringLiteral("-c"), script } + arguments);
    // The checks run in this order because exit status and code mean something only once the
    // process has ended. A failing script fails the test, whereas a missing Python only gives
    // null.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

bool hasPython()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

QVariantMap everyKind()
{
    QByteArray allBytes;
    // Counts in an int, since a byte could never reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte)
        allBytes.append(static_cast<char>(byte));
    // The values sit at the edges of each kind: text that needs escaping and a character beyond 16
    // bits, fractions that need all their digits, the smallest double above zero, both ends of the
    // 64-bit range, and empty strings, data and containers.
    return {
        { "string", QStringLiteral("a<b & \"c\" 'd' é ✓ 𝄞") },
        { "empty string", QString("") },
        { "third", 1.0 / 3.0 },
        { "tenth", 0.1 },
        { "negative", -1234.5625 },
        { "huge", 1e300 },
        { "tiny", 5e-324 },
        { "whole real", 2.0 },
        { "integer", qint64(42) },
        { "negative integer", qint64(-42) },
        { "largest integer", std::numeric_limits<qint64>::max() },
        { "smallest integer", std::numeric_limits<qint64>::min() },
        { "true", true },
        { "false", false },
        { "date", utc(2015, 3, 7, 14, 5, 9) },
        { "data", allBytes },
        { "empty data", QByteArray("") },
        { "list", QVariantList { QStringLiteral("x"), 1.5, true, QVariantList {}, QVariantMap {} } },
        { "nested", QVariantMap { { "inner", QVariantMap { { "deep", QVariantList { qint64(1), qint64(2) } } } } } },
    };
}

TEST(PropertyList, WritesAndReadsBackEveryKind)
{
    const QString path = test::makeTemporaryFolder() + "/every.plist";
    const QVariantMap written = everyKind();
    ASSERT_TRUE(PropertyList::write(written, path));

    EXPECT_TRUE(fileContents(path).startsWith("<?xml"));
    const QVariantMap read = PropertyList::read(path).toMap();
    // Equal key lists first, so that the loop over the written entries cannot overlook extra ones.
    ASSERT_EQ(read.keys(), written.keys());
    for (auto entry = written.constBegin(); entry != written.constEnd(); ++entry)
        EXPECT_EQ(read.value(entry.key()), entry.value()) << entry.key().toStdString();
    // The types are checked apart because QVariant compares numbers by value: a 2.0 that came back
    // as the integer 2 would pass the loop.
    EXPECT_EQ(read.value("integer").typeId(), QMetaType::LongLong);
    EXPECT_EQ(read.value("whole real").typeId(), QMetaType::Double);
    // Two QDateTimes are equal when they mean the same instant, whatever their time zone, so UTC
    // needs its own check.
    EXPECT_EQ(read.value("date").toDateTime().timeSpec(), Qt::UTC);
}

TEST(PropertyList, ConvertsOtherQtFormsOfTheSameKinds)
{
    const QVariantHash hash { { "key", QStringLiteral("value") } };
    // Each comes back in one standard form: integers as 64-bit, floats as double, string lists as
    // variant lists, hashes as maps and dates in UTC.
    const QVariantMap written {
        { "hash", hash },
        { "strings", QStringList { "a", "b" } },
        { "int", int(-7) },
        { "unsigned", uint(7) },
        { "float", 0.5f },
        { "local date", QDateTime(QDate(2020, 6, 1), QTime(12, 0), QTimeZone("Asia/Tokyo")) },
    };
    const QVariantMap read = PropertyList::fromData(PropertyList::xmlData(written)).toMap();
    EXPECT_EQ(read.value("hash").toMap(), (QVariantMap { { "key", QStringLiteral("value") } }));
    EXPECT_EQ(read.value("strings").toList(), (QVariantList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(read.value("int"), QVariant(qint64(-7)));
    EXPECT_EQ(read.value("unsigned"), QVariant(qint64(7)));
    EXPECT_EQ(read.value("float"), QVariant(0.5));
    // Tokyo is nine hours ahead of UTC, so noon there is 03:00.
    EXPECT_EQ(read.value("local date").toDateTime(), utc(2020, 6, 1, 3, 0, 0));
}

QVariant nested(QVariant value, int depth)
{
    // Each pass wraps the result so far in one more list; depth 0 gives the value back as it is.
    for (int level = 0; level < depth; ++level)
        value = QVariantList { value };
    return value;
}

QByteArray nestedArraysXml(int depth)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
        + QByteArray("<array>").repeated(depth) + "<true/>" + QByteArray("</array>").repeated(depth) + "</plist>\n";
}

void appendBigEndian(QByteArray& bytes, quint64 value, int size)
{
    // Highest byte first: 258 in four bytes becomes 0, 0, 1, 2. The shift has to be signed, as it
    // ends the loop by falling to -8.
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// A binary property list of the given objects, the first on top, with
// four-byte offsets and references.
QByteArray binaryPropertyList(const QList<QByteArray>& objects)
{
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        // Offsets count from the start of the file, header included, so the first object lies at
        // 8.
        offsets.append(quint64(bytes.size()));
        bytes.append(object);
    }
    const quint64 offsetTable = quint64(bytes.size());
    for (quint64 offset : offsets)
        appendBigEndian(bytes, offset, 4);
    // The trailer is the last 32 bytes, in fixed order: six zero bytes, the width of an offset,
    // the width of a reference, then the object count, the index of the top object and the
    // position of the offset table in eight bytes each.
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4));
    bytes.append(char(4));
    appendBigEndian(bytes, quint64(objects.size()), 8);
    appendBigEndian(bytes, 0, 8);
    appendBigEndian(bytes, offsetTable, 8);
    return bytes;
}

// An array object of up to 14 references.
QByteArray binaryArray(const QList<quint64>& references)
{
    // The high half of the marker byte says array and the low half holds the count, so two
    // references give 0xA2. A low half of 15 would announce a separate length, hence the limit of
    // 14.
    QByteArray object(1, char(0xA0 | references.size()));
    for (quint64 reference : references)
        appendBigEndian(object, reference, 4);
    return object;
}

TEST(PropertyList, DatesOfFarYearsReadAsWritten)
{
    // Files written elsewhere hold such dates; each must read as its own
    // text, and survive being written again.
    const struct {
        const char* text;
        QDateTime date;
    } cases[] = {
        { "9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59) },
        { "2070-06-01T12:00:00Z", utc(2070, 6, 1, 12, 0, 0) },
        { "1931-02-03T04:05:06Z", utc(1931, 2, 3, 4, 5, 6) },
        { "1000-01-01T00:00:00Z", utc(1000, 1, 1, 0, 0, 0) },
    };
    for (const auto& entry : cases) {
        // The XML is put together by hand, so that an error shared by writer and reader cannot
        // cancel itself out.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>date</key><date>")
            + entry.text + "</date></dict></plist>\n";
        const QVariant read = PropertyList::fromData(xml);
        EXPECT_EQ(read.toMap().value("date").toDateTime(), entry.date) << entry.text;
        const QByteArray written = PropertyList::xmlData(read);
        // The text has to come back letter for letter, with a four-digit year and the trailing Z.
        EXPECT_TRUE(written.contains(QByteArray("<date>") + entry.text + "</date>")) << written.toStdString();
    }
}

TEST(PropertyList, NestingIsReadUpToADepthFarBeyondWhatTarvelWrites)
{
    // Depth 256 is still read and 300 is not. The very deep rows matter because a parser that
    // calls itself for each level could use up the stack before it refuses them.
    const struct {
        int depth;
        bool readable;
    } cases[] = {
        { 1, true },
        { 200, true },
        { 256, true },
        { 300, false },
        { 50000, false },
        { 150000, false },
        { 2000000, false },
    };
    for (const auto& entry : cases) {
        const QVariant read = PropertyList::fromData(nestedArraysXml(entry.depth));
        EXPECT_EQ(read.isValid(), entry.readable) << entry.depth;
        if (entry.readable) {
            EXPECT_EQ(read, nested(QVariant(true), entry.depth)) << entry.depth;
        }
    }
    // Binary files: a chain of arrays, each holding the next; longer chains
    // only cost the test time.
    for (const auto& entry : cases) {
        if (entry.depth > 150000)
            continue;
        QList<QByteArray> objects;
        // Array n refers to object n + 1, and the value true, added last, ends the chain. Depth 1
        // thus gives two objects: an array that refers to 1, and true.
        for (int level = 0; level < entry.depth; ++level)
            objects.append(binaryArray({ quint64(level + 1) }));
        objects.append(QByteArray(1, char(0x09))); // true
        const QVariant read = PropertyList::fromData(binaryPropertyList(objects));
        EXPECT_EQ(read.isValid(), entry.readable) << "binary " << entry.depth;
        if (entry.readable) {
            EXPECT_EQ(read, nested(QVariant(true), entry.depth)) << "binary " << entry.depth;
        }
    }
    // Markup that is not an element neither opens nor closes a level.
    const QByteArray withComments = "<?xml version=\"1.0\"?><!DOCTYPE plist><plist version=\"1.0\"><!-- <array> -->"
        "<array><string><![CDATA[<array><array>]]></string><true/></array></plist>";
    EXPECT_EQ(PropertyList::fromData(withComments), QVariant(QVariantList { QStringLiteral("<array><array>"), true }));
}

TEST(PropertyList, BinaryFilesThatReferToTheSameArrayOverAndOverAreRefused)
{
    // Each array refers twice to the next: 60 small objects that would
    // expand to 2^60 nodes.
    QList<QByteArray> objects;
    for (int level = 0; level < 60; ++level)
        objects.append(binaryArray({ quint64(level + 1), quint64(level + 1) }));
    objects.append(QByteArray(1, char(0x09)));
    EXPECT_FALSE(PropertyList::fromData(binaryPropertyList(objects)).isValid());

    // Shared leaves, as writers that pool equal strings and numbers make,
    // are fine; so is a small shared array.
    const QList<QByteArray> shared {
        binaryArray({ 1, 1, 2, 2 }),
        QByteArray(1, char(0x09)),
        binaryArray({ 1, 1 }),
    };
    // Object 0 lists object 1 twice and object 2 twice, and each mention is expanded to a full
    // copy of its value.
    EXPECT_EQ(PropertyList::fromData(binaryPropertyList(shared)),
        QVariant(QVariantList { true, true, QVariantList { true, true }, QVariantList { true, true } }));

    // A reference cycle is no property list.
    EXPECT_FALSE(PropertyList::fromData(binaryPropertyList({ binaryArray({ 1 }), binaryArray({ 0 }) })).isValid());
}

TEST(PropertyList, XmlDatesKeepWholeSecondsRoundedDown)
{
    // Rounding down matters before 2001, from where property lists count seconds. 2000-12-31
    // 23:59:59.5 is -0.5 seconds from there; cutting the fraction off towards zero would move it
    // into the next year.
    const struct {
        QDateTime written;
        QDateTime read;
    } cases[] = {
        { utc(2015, 3, 7, 14, 5, 9, 999), utc(2015, 3, 7, 14, 5, 9) },
        { utc(2001, 1, 1, 0, 0, 0), utc(2001, 1, 1, 0, 0, 0) },
        { utc(2000, 12, 31, 23, 59, 59, 500), utc(2000, 12, 31, 23, 59, 59) },
        { utc(1970, 1, 1, 0, 0, 0), utc(1970, 1, 1, 0, 0, 0) },
        { utc(2068, 12, 31, 23, 59, 59), utc(2068, 12, 31, 23, 59, 59) },
        // Beyond what 32 bits of seconds since 2001 hold.
        { utc(1900, 1, 1, 0, 0, 0), utc(1900, 1, 1, 0, 0, 0) },
        { utc(1000, 1, 1, 0, 0, 0), utc(1000, 1, 1, 0, 0, 0) },
        { utc(2100, 1, 1, 0, 0, 0), utc(2100, 1, 1, 0, 0, 0) },
        { utc(9999, 12, 31, 23, 59, 59, 999), utc(9999, 12, 31, 23, 59, 59) },
    };
    for (const auto& entry : cases) {
        const QVariant read = PropertyList::fromData(PropertyList::xmlData(QVariantMap { { "date", entry.written } }));
        EXPECT_EQ(read.toMap().value("date").toDateTime(), entry.read) << entry.written.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(PropertyList, RefusesWhatNoPropertyListHolds)
{
    // A value that cannot be stored spoils the whole list, even deep inside it. The dates lie one
    // second outside the years 1000 to 9999, and the last value is nested deeper than the reader
    // accepts.
    const QVariant cases[] = {
        QVariant(),
        QVariantMap { { "point", QPointF(1, 2) } },
        QVariantMap { { "list", QVariantList { 1.0, QVariant() } } },
        QVariantMap { { "invalid date", QDateTime() } },
        QVariantMap { { "too early", utc(999, 12, 31, 23, 59, 59) } },
        QVariantMap { { "too late", utc(10000, 1, 1, 0, 0, 0) } },
        nested(QVariant(1.0), 300),
    };
    const QString path = test::makeTemporaryFolder() + "/refused.plist";
    // The file exists beforehand, so that a refused write which had already emptied or replaced it
    // would be noticed at the end.
    ASSERT_TRUE(writeFile(path, "previous"));
    for (const QVariant& value : cases) {
        EXPECT_TRUE(PropertyList::xmlData(value).isNull());
        EXPECT_FALSE(PropertyList::write(value, path));
    }
    EXPECT_EQ(fileContents(path), "previous");
}

TEST(PropertyList, FailedWriteLeavesThePreviousFileIntact)
{
    const QString folder = test::makeTemporaryFolder();
    const QString path = folder + "/info.plist";
    const QVariantMap previous { { "title", QStringLiteral("Before") } };
    ASSERT_TRUE(PropertyList::write(previous, path));
    const QByteArray before = fileContents(path);

    // A file-size limit makes the write fail part-way even for root, who is
    // not stopped by permissions. The limit is lifted again at once.
    rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write call return an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // Only the soft limit is lowered; a process without privileges could not raise the hard one
    // again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The title alone is 100000 characters, far over the 4096 bytes allowed. The result is only
    // kept here and judged after the limit is gone, so that no test output is written under it.
    const bool written = PropertyList::write(QVariantMap { { "title", QString(100000, QLatin1Char('x')) } }, path);
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(fileContents(path), before);
    EXPECT_EQ(PropertyList::read(path).toMap(), previous);
    // Hidden files are listed too, so a half-written temporary file left behind would show up
    // whatever its name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "info.plist" });

    // A missing folder is reported as failure and not created.
    EXPECT_FALSE(PropertyList::write(previous, folder + "/missing folder/info.plist"));
}

TEST(PropertyList, ReadingAnswersNothingForWhatIsNotAPropertyList)
{
    const QString folder = test::makeTemporaryFolder();
    // The byte arrays with binary contents state their length where zero bytes would otherwise end
    // them early. The last one has a proper header and the start of a dictionary, but no trailer
    // to find its objects by.
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        { "empty", "" },
        { "text", "just some text" },
        { "png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) },
        { "truncated binary", QByteArray("bplist00\xd1\x01\x02", 11) },
    };
    for (const auto& entry : cases) {
        const QString path = folder + "/" + entry.name;
        ASSERT_TRUE(writeFile(path, entry.contents));
        EXPECT_FALSE(PropertyList::read(path).isValid()) << entry.name;
    }
    EXPECT_FALSE(PropertyList::read(folder + "/missing").isValid());
    // A folder exists but has no contents to read, so it has to answer like a missing file.
    EXPECT_FALSE(PropertyList::read(folder).isValid());
    EXPECT_FALSE(PropertyList::read(QString()).isValid());
}

TEST(PropertyList, ReadsBinaryPropertyListsWithMillisecondDates)
{
    if (!hasPython())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = test::makeTemporaryFolder() + "/binary.plist";
    // Binary property lists store dates as fractional seconds, so the 123000 microseconds set here
    // come back as 123 milliseconds, which XML would drop.
    const QByteArray output = runPython(QStringLiteral(R"(
import datetime, plistlib, sys
value = {
    "date": datetime.datetime(2015, 3, 7, 14, 5, 9, 123000),
    "title": "Binary é",
    "real": 0.1,
    "integer": -5,
    "flag": True,
    "data": b"\x00\x01\xff",
    "canvas": {"lines": [{"x": 1.5}]},
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
print("ok")
)"),
        { path });
    // Printed as the script's last step, so it shows that the file was written completely.
    ASSERT_EQ(output.trimmed(), "ok");
    // Makes sure that the binary reader is the one under test.
    ASSERT_TRUE(fileContents(path).startsWith("bplist00"));

    const QVariantMap read = PropertyList::read(path).toMap();
    EXPECT_EQ(read.value("date").toDateTime(), utc(2015, 3, 7, 14, 5, 9, 123));
    EXPECT_EQ(read.value("title"), QVariant(QStringLiteral("Binary é")));
    EXPECT_EQ(read.value("real"), QVariant(0.1));
    EXPECT_EQ(read.value("integer"), QVariant(qint64(-5)));
    EXPECT_EQ(read.value("flag"), QVariant(true));
    // The length is given because the data begins with a zero byte.
    EXPECT_EQ(read.value("data"), QVariant(QByteArray("\x00\x01\xff", 3)));
    EXPECT_EQ(read.value("canvas"), QVariant(QVariantMap { { "lines", QVariantList { QVariantMap { { "x", 1.5 } } } } }));
}

TEST(PropertyList, WrittenFilesReadInPythonsPlistlib)
{
    if (!hasPython())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = test::makeTemporaryFolder() + "/info.plist";
    const QVariantMap canvas { { "Rectangle", QVariantList { QVariantMap { { "x", 10.5 }, { "visible", true } } } } };
    ASSERT_TRUE(PropertyList::write(QVariantMap { { "date", utc(2015, 3, 7, 14, 5, 9) }, { "title", QStringLiteral("Tips") }, { "canvas", canvas } }, path));

    // Python reports the values as JSON, together with the types it saw, so that a date stored as
    // plain text would not pass for a real one.
    const QByteArray output = runPython(QStringLiteral(R"(
import datetime, json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    value = plistlib.load(f)
print(json.dumps({
    "date is datetime": isinstance(value["date"], datetime.datetime),
    "date": value["date"].isoformat(),
    "canvas is dict": isinstance(value["canvas"], dict),
    "x": value["canvas"]["Rectangle"][0]["x"],
    "visible": value["canvas"]["Rectangle"][0]["visible"],
    "title": value["title"],
}))
)"),
        { path });
    const QJsonObject result = QJsonDocument::fromJson(output).object();
    EXPECT_TRUE(result.value("date is datetime").toBool());
    // plistlib gives dates without a time zone, hence no Z at the end.
    EXPECT_EQ(result.value("date").toString(), "2015-03-07T14:05:09");
    EXPECT_TRUE(result.value("canvas is dict").toBool());
    EXPECT_EQ(result.value("x").toDouble(), 10.5);
    EXPECT_TRUE(result.value("visible").toBool());
    EXPECT_EQ(result.value("title").toString(), "Tips");
}

// A German locale, built into a temporary folder because test machines
// rarely have one installed; null when that is not possible.
QByteArray makeDecimalCommaLocale()
{
    // Needs both the tool and the German source definition, which systems often package
    // separately.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
        return {};
    const QString folder = test::makeTemporaryFolder();
    QProcess process;
    process.start(localedef, { "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8" });
    // The presence of the result decides, not the exit code, because localedef also exits with 1
    // when it gave warnings but did create the locale.
    if (!process.waitForFinished(60000) || !QFile::exists(folder + "/de_DE.UTF-8"))
        return {};
    return folder.toLocal8Bit();
}

TEST(PropertyList, RealsSurviveALocaleWithADecimalComma)
{
    const QByteArray localeFolder = makeDecimalCommaLocale();
    if (localeFolder.isEmpty())
        GTEST_SKIP() << "cannot build a de_DE locale here";
    const QByteArray previousPath = qgetenv("LOCPATH");
    // glibc looks for locales in this folder first, so it has to be set before setlocale is
    // called.
    qputenv("LOCPATH", localeFolder);
    // Copied into a string because the next setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) {
        qputenv("LOCPATH", previousPath);
        GTEST_SKIP() << "the de_DE locale does not load";
    }

    // Under this locale the C library's number functions print 0.5 as 0,5 and stop reading at a
    // point.
    const QVariantMap written { { "third", 1.0 / 3.0 }, { "half", 0.5 }, { "large", 1234567.25 } };
    const QByteArray xml = PropertyList::xmlData(written);
    const QVariantMap read = PropertyList::fromData(xml).toMap();

    // The locale is put back before the checks, so a failed one cannot leave it changed for later
    // tests.
    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    // A null value means that the variable did not exist before, which is not the same as being
    // empty.
    if (previousPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousPath);

    // The text is checked as well, since a writer and reader that both used commas would pass the
    // round trip yet produce files no one else can read.
    EXPECT_TRUE(xml.contains("<real>0.5</real>")) << xml.toStdString();
    EXPECT_EQ(read, written);
}

} // namespace
} // namespace tarvel
