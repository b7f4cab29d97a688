// The airfoil editor's picture well: dropped picture files become the airfoil's
// picture, a double-click opens a polar diagram window.
#include "ProfDialog.h"

#include "PictureFit.h"
#include "PolarDiagram.h"
#include "app/FileType.h"
#include "app/ImageTypes.h"
#include "charts/ClassDiaCanvas.h"
#include "model/ClassProfile.h"
#include "platform/NativePath.h"
#include "platform/Prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

bool ProfDialog::IsPictureFile(const QString& path)
{
    const QString type = FileType::TypeOfPath(path);
    if (type.isEmpty())
        return false;
    const QStringList accepted = ImageTypes::All().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return accepted.contains(type, Qt::CaseInsensitive);
}

void ProfDialog::Canv_Open()
{
    Canv->AcceptFileDrop([](const QString& path) { return IsPictureFile(path); });
}

// The file is read whole into memory and decoded there, within the image reader's
// allocation limit: a damaged, foreign or huge file gets a message and changes nothing.
void ProfDialog::Canv_DropObject(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    auto& prompts = Prompts::Current();
    QFile file;
    QString error;
    if (!NativePath::OpenForReading(file, path, &error)) {
        prompts.MsgBox(QStringLiteral("The file \"%1\" could not be opened: %2").arg(name, error));
        return;
    }
    if (file.size() > MaxPictureFileBytes) {
        prompts.MsgBox(QStringLiteral("The file \"%1\" is too large for an airfoil picture.").arg(name));
        return;
    }
    const bool hasPicture = !prof->pic.isNull() && prof->pic.width() >= 1 && prof->pic.height() >= 1;
    const PictureFit::Read read =
        PictureFit::From(file.read(MaxPictureFileBytes + 1), hasPicture ? prof->pic.width() : ClassProfile::PicWidth);
    if (read.tooLarge) {
        prompts.MsgBox(QStringLiteral("The picture \"%1\" is too large to be read: %2 × %3 pixels.")
                           .arg(name)
                           .arg(read.size.width())
                           .arg(read.size.height()));
        return;
    }
    const QImage& source = read.image;
    if (source.isNull()) {
        prompts.MsgBox(QStringLiteral("The file \"%1\" could not be read as a picture.").arg(name));
        return;
    }

    if (!hasPicture)
        prof->Makepic();
    // A stored picture may come in a form that cannot be drawn into (a palette image).
    const QImage::Format format = prof->pic.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        prof->pic = prof->pic.convertToFormat(prof->pic.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                           : QImage::Format_RGB32);
    PictureFit::Draw(prof->pic, source);
    // Marked as replaced, so the next save stores it.
    prof->SetPic(prof->pic);
    Canv->SetBackdrop(prof->pic);
    recordEdited();
}

// Every double-click opens one more diagram window; the editor follows the newest.
void ProfDialog::Canv_DoubleClick(int32_t x, int32_t y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    auto* diagram = WindowBase::Create<PolarDiagram>(this);
    poldgm = diagram;
    diagram->show();
}
