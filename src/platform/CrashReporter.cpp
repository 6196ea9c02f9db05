/*
 * Writes a text report when a fatal signal arrives and lists the reports not yet seen at a later
 * start. The install step comes first: it copies the folder and version into static memory, loads
 * the unwinder and registers the handler on a stack of its own. In a crash the handler builds the
 * file name and header in fixed buffers, writes them and the backtrace through a plain descriptor,
 * and raises the signal again. Listing runs outside the handler and relies on file names that sort
 * by time, with the newest one seen kept in a marker file.
 */
#include "platform/CrashReporter.h"

#include "platform/ApplicationSupport.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tarvel {

namespace {

constexpr std::array handledSignals { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };
// This name does not match the tarvel-*.crash filter, so the marker is never listed as a report.
const QString lastNoticedFileName = QStringLiteral(".last-noticed");

// Everything the handler needs is prepared here at install: the handler
// itself may only call async-signal-safe functions and touch no heap.
struct HandlerState {
    char folder[4096] = {};
    char version[64] = {};
    bool installed = false;
};
HandlerState handlerState;
// The handler runs on its own stack, so that a stack overflow is reported too.
alignas(16) char alternateStack[64 * 1024];

// A small text buffer filled without the C library's formatting functions.
class SignalSafeText {
public:
    void append(const char* text)
    {
        // One byte stays reserved for the terminator, so the buffer holds at most 8191 characters;
        // text beyond that is dropped.
        while (*text && m_length + 1 < sizeof(m_text))
            m_text[m_length++] = *text++;
        m_text[m_length] = '\0';
    }
    void appendNumber(long long value, int minimumDigits = 1)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic also covers the smallest long long, whose magnitude does
        // not fit the signed type.
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // Digits come out lowest first, and zero still yields one digit. With a minimum of two
        // digits, 7 is stored as 7 then 0 and reversed below into 07. Twenty digits are enough for
        // any 64-bit magnitude.
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && count < 20);
        while (count < minimumDigits && count < 20)
            digits[count++] = '0';
        if (negative)
            append("-");
        char reversed[24];
        for (int index = 0; index < count; ++index)
            reversed[index] = digits[count - 1 - index];
        reversed[count] = '\0';
        append(reversed);
    }
    const char* text() const { return m_text; }
    size_t length() const { return m_length; }

private:
    char m_text[8192] = {};
    size_t m_length = 0;
};

struct CivilTime {
    long long year;
    int month, day, hour, minute, second;
};

// The calendar date and time of a count of seconds since 1970 (UTC), by
// days-from-civil arithmetic: gmtime is not safe in a signal handler.
CivilTime civilTime(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a correction: -1 second gives day
    // 0 and rest -1, which become day -1 and rest 86399, that is 23:59:59 of the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Moves day zero from 1970-01-01 to 0000-03-01. Counting years from March puts the leap day at
    // the end of the year, and every era of 400 years then has exactly 146097 days.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // For 1970-01-01, days is 719468, which gives era 4, day of era 135080, year of era 369, day
    // of year 306 and month index 10, hence day 1 of month 1.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime time {};
    time.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February still belong to the March-based year that began before them, so they
    // need one more: 369 + 1600 + 1 = 1970.
    time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
    time.hour = int(rest / 3600);
    time.minute = int(rest / 60 % 60);
    time.second = int(rest % 60);
    return time;
}

void appendCompactTime(SignalSafeText& text, long long seconds)
{
    const CivilTime time = civilTime(seconds);
    text.appendNumber(time.year, 4);
    text.appendNumber(time.month, 2);
    text.appendNumber(time.day, 2);
    text.append("-");
    text.appendNumber(time.hour, 2);
    text.appendNumber(time.minute, 2);
    text.appendNumber(time.second, 2);
}

// "tarvel-YYYYMMDD-HHMMSS-PPPPPPP.crash": names sort by time.
void appendReportFileName(SignalSafeText& text, long long seconds, long long processIdentifier)
{
    // Zero padding keeps the fields at equal width, which is what makes plain string order follow
    // time. Process 42 is written as 0000042.
    text.append("tarvel-");
    appendCompactTime(text, seconds);
    text.append("-");
    text.appendNumber(processIdentifier, 7);
    text.append(".crash");
}

void appendReadableTime(SignalSafeText& text, long long seconds)
{
    const CivilTime time = civilTime(seconds);
    text.appendNumber(time.year, 4);
    text.append("-");
    text.appendNumber(time.month, 2);
    text.append("-");
    text.appendNumber(time.day, 2);
    text.append(" ");
    text.appendNumber(time.hour, 2);
    text.append(":");
    text.appendNumber(time.minute, 2);
    text.append(":");
    text.appendNumber(time.second, 2);
    text.append(" UTC");
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

void writeAll(int descriptor, const char* data, size_t length)
{
    // A write may be interrupted or take only part of the data, so the loop goes on from the first
    // unwritten byte. Any other failure gives up quietly, as the handler has nobody to tell.
    while (length > 0) {
        const ssize_t written = write(descriptor, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

void writeReport(int signalNumber)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long processIdentifier = getpid();

    SignalSafeText path;
    path.append(handlerState.folder);
    path.append("/");
    appendReportFileName(path, now.tv_sec, processIdentifier);
    // O_EXCL makes the open fail when the name is taken, so an existing report is never
    // overwritten. Mode 0600 keeps the report to its owner.
    const int descriptor = open(path.text(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;

    SignalSafeText header;
    header.append("Tarvel crash report\n");
    header.append("Signal: ");
    header.appendNumber(signalNumber);
    header.append(" (");
    header.append(signalName(signalNumber));
    header.append(")\nTime: ");
    appendReadableTime(header, now.tv_sec);
    header.append("\nVersion: ");
    header.append(handlerState.version);
    header.append("\nProcess: ");
    header.appendNumber(processIdentifier);
    header.append("\n\nBacktrace:\n");
    // The header goes out before the stack is walked, so the signal, time and version are already
    // written if unwinding a damaged stack fails.
    writeAll(descriptor, header.text(), header.length());

    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols would allocate its result on the heap.
    backtrace_symbols_fd(frames, count, descriptor);
    close(descriptor);
}

void handleCrash(int signalNumber)
{
    const int savedErrno = errno;
    writeReport(signalNumber);
    errno = savedErrno;
    // SA_RESETHAND has put the default action back: the signal, raised
    // again, ends the process as it would have without the reporter (a
    // fault re-runs the faulting instruction and is raised by it anyway).
    raise(signalNumber);
}

} // namespace

QString CrashReporter::defaultReportsFolderPath()
{
    const QString folder = ApplicationSupport::folderPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Crash Reports");
}

bool CrashReporter::install(const QString& folderPath, const QString& version)
{
    if (folderPath.isEmpty() || !QDir().mkpath(folderPath))
        return false;
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(QDir(folderPath).absolutePath()));
    // The 64 spare bytes cover the slash, the file name (36 characters with a four-digit year and
    // a seven-digit process number) and the terminator.
    if (size_t(folder.size()) + 64 >= sizeof(handlerState.folder))
        return false;
    QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::memset(handlerState.folder, 0, sizeof(handlerState.folder));
    std::memcpy(handlerState.folder, folder.constData(), size_t(folder.size()));
    // At most 63 bytes are kept, so the zeroed array still ends with a terminator.
    const QByteArray versionText = version.toUtf8().left(int(sizeof(handlerState.version)) - 1);
    std::memset(handlerState.version, 0, sizeof(handlerState.version));
    std::memcpy(handlerState.version, versionText.constData(), size_t(versionText.size()));

    // The first backtrace loads the unwinder, which must not happen inside
    // the handler.
    void* frame = nullptr;
    backtrace(&frame, 1);

    // The alternate stack is handed over once; installing again replaces only the folder, the
    // version and the handlers.
    if (!handlerState.installed) {
        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof(alternateStack);
        sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = handleCrash;
    // SA_ONSTACK selects the alternate stack. SA_RESETHAND restores the default action on entry,
    // so the same signal arising inside the handler ends the process instead of entering it again.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : handledSignals)
        sigaction(signalNumber, &action, nullptr);
    handlerState.installed = true;
    return true;
}

QStringList CrashReporter::takeNewReports(const QString& folderPath)
{
    const QDir folder(folderPath);
    if (folderPath.isEmpty() || !folder.exists())
        return {};
    QFile marker(folder.filePath(lastNoticedFileName));
    QString lastNoticed;
    // Without a readable marker the last name stays empty, and every report found counts as new.
    if (marker.open(QIODevice::ReadOnly))
        lastNoticed = QString::fromUtf8(marker.read(1024)).trimmed();
    marker.close();

    QStringList reports;
    QString newest = lastNoticed;
    for (const QString& name : folder.entryList({ QStringLiteral("tarvel-*.crash") }, QDir::Files, QDir::Name)) {
        // The marker holds a file name, not a time, so this is a plain string comparison. The
        // entries are sorted by name, so the last one accepted is also the newest.
        if (name <= lastNoticed)
            continue;
        reports.append(folder.filePath(name));
        newest = name;
    }
    // The marker is rewritten only when something new was found. If the write fails, the same
    // reports are listed again next time.
    if (newest != lastNoticed)
        writeFileAtomically(folder.filePath(lastNoticedFileName), newest.toUtf8() + '\n');
    return reports;
}

QString CrashReporter::reportFileName(qint64 secondsSinceEpoch, qint64 processIdentifier)
{
    // Uses the same builder as the handler, so both always produce the same name for the same time
    // and process.
    SignalSafeText name;
    appendReportFileName(name, secondsSinceEpoch, processIdentifier);
    return QString::fromLatin1(name.text());
}

} // namespace tarvel
