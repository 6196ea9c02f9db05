#pragma once

#include "Pasteboard.h"

#include <QList>
#include <variant>

namespace tarvel {

// A pasteboard that keeps its items in the process, for tests and for
// code that must not touch the user's clipboard.
class InMemoryPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    bool writeString(const QString& text) override;
    bool writeImage(const QImage& image) override;

    // The first string item and the first image item.
    QString string() const override;
    QImage image() const override;
    int itemCount() const override;

    // Every string item, in the order written.
    QStringList strings() const;

private:
    QList<std::variant<QString, QImage>> m_items;
};

} // namespace tarvel
