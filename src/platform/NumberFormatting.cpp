#include "platform/NumberFormatting.h"

#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <QByteArray>
#include <QHash>

#include <bit>
#include <memory>
#include <mutex>

namespace tarvel {

namespace {

// Lets the unique_ptr release a formatter with unum_close, as ICU requires.
struct NumberFormatCloser {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};
using NumberFormatHandle = std::unique_ptr<UNumberFormat, NumberFormatCloser>;

// The texts already made in the opened locale, by the bits of the value.
// Labels, rulers and cursor texts show the same few lengths over and over;
// a text made once is handed out again (shared, not copied) until the
// locale changes. Past the cap it starts again rather than grow without end.
constexpr qsizetype FormattedTextCap = 16384;

struct FormatterState {
    std::mutex mutex;
    QString localeOverride;
    // The environment's locale as last read, and the ICU name made of it.
    QByteArray resolvedPosixLocale;
    QString resolvedUserLocale;
    bool userLocaleResolved = false;
    QString openedLocale;
    NumberFormatHandle format;
    QHash<quint64, QString> formattedTexts;
};

FormatterState& state()
{
    static FormatterState formatterState;
    return formatterState;
}

// The POSIX locale of numbers: LC_ALL, then LC_NUMERIC, then LANG.
QByteArray posixNumericLocale()
{
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* variable : { "LC_ALL", "LC_NUMERIC", "LANG" }) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString userLocaleNameOf(QByteArray posix)
{
    // "de_DE.UTF-8@euro": ICU wants neither the code set nor the modifier.
    const qsizetype cut = posix.indexOf('.') >= 0 ? posix.indexOf('.') : posix.indexOf('@');
    if (cut >= 0)
        posix.truncate(cut);
    // The C locale asks for no particular language; the program's own
    // texts are US English, so its numbers are too.
    if (posix.isEmpty() || posix == "C" || posix == "POSIX")
        return QStringLiteral("en_US");
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(posix.constData(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status) || canonical[0] == '\0')
        return QStringLiteral("en_US");
    return QString::fromLatin1(canonical);
}

QString localeNameLocked(FormatterState& formatterState)
{
    if (!formatterState.localeOverride.isEmpty())
        return formatterState.localeOverride;
    // The environment is read every time, since it may change, but it is
    // made into an ICU name only when it did.
    const QByteArray posix = posixNumericLocale();
    if (!formatterState.userLocaleResolved || posix != formatterState.resolvedPosixLocale) {
        formatterState.resolvedUserLocale = userLocaleNameOf(posix);
        formatterState.resolvedPosixLocale = posix;
        formatterState.userLocaleResolved = true;
    }
    return formatterState.resolvedUserLocale;
}

// The formatter for the locale in use, opened again when the locale changed.
UNumberFormat* formatLocked(FormatterState& formatterState)
{
    const QString locale = localeNameLocked(formatterState);
    if (formatterState.format && formatterState.openedLocale == locale)
        return formatterState.format.get();
    UErrorCode status = U_ZERO_ERROR;
    NumberFormatHandle format(unum_open(UNUM_DECIMAL, nullptr, 0, locale.toLatin1().constData(), nullptr, &status));
    if (U_FAILURE(status) || !format)
        return nullptr;
    unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, 0);
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, 3);
    unum_setAttribute(format.get(), UNUM_GROUPING_USED, 1);
    formatterState.format = std::move(format);
    formatterState.openedLocale = locale;
    formatterState.formattedTexts.clear();
    return formatterState.format.get();
}

} // namespace

QString NumberFormatting::decimalString(double value)
{
    FormatterState& formatterState = state();
    std::lock_guard lock(formatterState.mutex);
    UNumberFormat* format = formatLocked(formatterState);
    if (!format)
        return QString::number(value, 'f', 3);
    const quint64 key = std::bit_cast<quint64>(value);
    if (const auto known = formatterState.formattedTexts.constFind(key); known != formatterState.formattedTexts.cend())
        return known.value();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_formatDouble(format, value, buffer, int32_t(std::size(buffer)), nullptr, &status);
    if (U_FAILURE(status) || length > int32_t(std::size(buffer)))
        return QString::number(value, 'g', 15);
    if (formatterState.formattedTexts.size() >= FormattedTextCap)
        formatterState.formattedTexts.clear();
    const QString text(reinterpret_cast<const QChar*>(buffer), length);
    formatterState.formattedTexts.insert(key, text);
    return text;
}

QString NumberFormatting::decimalSeparator()
{
    FormatterState& formatterState = state();
    std::lock_guard lock(formatterState.mutex);
    UNumberFormat* format = formatLocked(formatterState);
    if (!format)
        return QStringLiteral(".");
    UChar buffer[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_getSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, buffer, int32_t(std::size(buffer)), &status);
    if (U_FAILURE(status) || length <= 0 || length > int32_t(std::size(buffer)))
        return QStringLiteral(".");
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

QString NumberFormatting::localeName()
{
    FormatterState& formatterState = state();
    std::lock_guard lock(formatterState.mutex);
    return localeNameLocked(formatterState);
}

void NumberFormatting::setLocaleForTesting(const QString& localeName)
{
    FormatterState& formatterState = state();
    std::lock_guard lock(formatterState.mutex);
    // The open formatter is not touched here; the next formatLocked() sees that the name differs
    // and replaces it.
    formatterState.localeOverride = localeName;
}

} // namespace tarvel
