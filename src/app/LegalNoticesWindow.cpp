/*
 * Builds a separate window that shows an HTML resource in a read-only text view and closes on
 * Escape.
 */
#include "app/LegalNoticesWindow.h"

#include "app/ApplicationResources.h"

#include <QFile>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tarvel {

// The Window flag gives it a frame of its own even with a parent, which still owns and deletes it.
LegalNoticesWindow::LegalNoticesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_legalText(new QTextBrowser(this))
{
    setWindowTitle(tr("Legal Notices"));
    setObjectName(QStringLiteral("legalWindow"));
    m_legalText->setObjectName(QStringLiteral("legalText"));
    // Always a vertical scroller, so that the text does not reflow when one
    // appears; the text wraps, so never a horizontal one.
    m_legalText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_legalText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Web links open in the desktop's browser instead of replacing the notices in this view.
    m_legalText->setOpenExternalLinks(true);
    m_legalText->setHtml(legalHtml());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_legalText);
    resize(560, 520);

    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QString LegalNoticesWindow::legalHtml()
{
    // Comes before the file is opened, since a ":/" path is found only once its resource is
    // registered.
    registerApplicationResources();
    QFile file(QStringLiteral(":/about/Legal.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace tarvel
