#pragma once

#include <QWidget>

class QTextBrowser;

namespace tarvel {

// The window of the legal notices: the licences of the libraries Tarvel
// links, from the "Legal" resource, in a scrolling text view.
class LegalNoticesWindow final : public QWidget {
    Q_OBJECT

public:
    explicit LegalNoticesWindow(QWidget* parent = nullptr);

    QTextBrowser* legalText() const { return m_legalText; }

    // The notices as HTML; empty when the resource is missing.
    static QString legalHtml();

private:
    QTextBrowser* m_legalText = nullptr;
};

} // namespace tarvel
