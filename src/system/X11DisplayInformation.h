#pragma once

#include "DisplayInformation.h"

#include <QHash>
#include <QString>

namespace tarvel {

// Monitors as RandR describes them: the identifier of a screen is its RandR
// output (Qt names each screen after its output, or after its RandR 1.5
// monitor), and its ICC profile is the "_ICC_PROFILE" property that colour
// management sets on the output, or on the root window for the primary one.
class X11DisplayInformation final : public DisplayInformation {
public:
    X11DisplayInformation();
    ~X11DisplayInformation() override;

    std::optional<quint32> displayID(const QScreen* screen) override;
    QByteArray iccProfile(const QScreen* screen) override;

private:
    void _readOutputs();

    QHash<QString, quint32> m_outputsByName;
};

} // namespace tarvel
