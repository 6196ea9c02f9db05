/*
 * Runs a modal Qt save dialog that proposes a PNG name in an existing folder and returns the
 * chosen path, without writing anything itself.
 */
#include "window/ExportPanel.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvel {

QString ExportPanel::run(QWidget* parent, const QString& proposedName)
{
    QFileDialog dialog(parent, QCoreApplication::translate("tarvel::CanvasWindowController", "Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QCoreApplication::translate("tarvel::CanvasWindowController", "PNG image (*.png)"));
    // A name typed without an extension gets this one: "sketch" becomes "sketch.png".
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setWindowModality(Qt::WindowModal);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The location can be empty or name a folder that was never created, so it is used only if it
    // exists.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace tarvel
