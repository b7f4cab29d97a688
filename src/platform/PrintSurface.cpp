/*
 * Opens a painter on the printer, scales it to points and hands out a PainterGraphics sized to the
 * printable area; NewPage rescales after each page, and Finish ends the painter once, keeping any
 * failure in ok_.
 */
#include "PrintSurface.h"
#include "NumberText.h"

#include <QPrinter>

PrintSurface::PrintSurface(QPrinter& printer)
    : printer_(printer)
{
    // On failure graphics_ stays null, so IsOpen is false and NewPage refuses.
    if (!painter_.begin(&printer_))
        return;
    scaleToPoints();
    const QRectF area = printer_.pageRect(QPrinter::Point);
    graphics_ = std::make_unique<PainterGraphics>(&painter_, NumberText::ToInt32(area.width()),
                                                  NumberText::ToInt32(area.height()));
}

PrintSurface::~PrintSurface()
{
    Finish();
}

void PrintSurface::scaleToPoints()
{
    painter_.resetTransform();
    // At 600 dpi one point becomes 600 / 72 ≈ 8.33 device pixels.
    painter_.scale(printer_.logicalDpiX() / 72.0, printer_.logicalDpiY() / 72.0);
}

bool PrintSurface::NewPage()
{
    if (!IsOpen() || !ok_)
        return false;
    ok_ = printer_.newPage();
    scaleToPoints();
    return ok_;
}

bool PrintSurface::Finish()
{
    // Already ended or never begun: a later call, as from the destructor, returns the kept result.
    if (!painter_.isActive())
        return IsOpen() && ok_;
    const bool ended = painter_.end();
    ok_ = ok_ && ended;
    return ok_;
}
