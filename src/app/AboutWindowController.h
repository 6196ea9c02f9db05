#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace tarvel {

class AboutWindowContentView;
class LegalNoticesWindow;

// The About window: Tarvel's version and build, links to the product's web
// page and to the contact page, and the legal notices in a second window.
// The windows are made on first use and kept; closing only hides them.
class AboutWindowController final : public QObject {
    Q_OBJECT

public:
    // Opens a web address in the default browser; true when it was handed on.
    using UrlOpener = std::function<bool(const QString& address)>;

    explicit AboutWindowController(QObject* parent = nullptr);
    // Tests hand in an opener that only records the address.
    explicit AboutWindowController(UrlOpener openUrl, QObject* parent = nullptr);
    ~AboutWindowController() override;

    // "Tarvel 1.0, Build 123" for version 1.0 and build 123.
    static QString versionText(const QString& version, const QString& buildNumber);

    // The About window, made (and prepared) on first use.
    QWidget* window();
    // Centres the About window on the screen and brings it to the front.
    void showWindow();

    void viewWebsite();
    void provideFeedback();
    // Centres the legal notices' window, takes the About window off the
    // screen and brings the legal notices to the front.
    void viewAcknowledgements();

    QLabel* versionField();
    LegalNoticesWindow* legalWindow();

private:
    void windowDidLoad();

    UrlOpener m_openUrl;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LegalNoticesWindow> m_legalWindow;
    QPointer<QLabel> m_versionField;
};

} // namespace tarvel
