#pragma once
#include "PainterGraphics.h"

#include <QPainter>
#include <memory>

class QPrinter;

// Drawing on a printer in points of the page's printable area, whatever the
// printer's resolution: positions and text sizes of a printout mean the same on
// every printer and in a PDF file.
class PrintSurface {
public:
    explicit PrintSurface(QPrinter& printer);
    ~PrintSurface();
    PrintSurface(const PrintSurface&) = delete;
    PrintSurface& operator=(const PrintSurface&) = delete;

    // False when the printer could not be started; nothing may be drawn then.
    bool IsOpen() const { return graphics_ != nullptr; }
    // Width and Height are the printable area in points.
    Graphics& g() { return *graphics_; }
    bool NewPage();
    // Ends the printout; false when it failed.
    bool Finish();

private:
    void scaleToPoints();

    QPrinter& printer_;
    QPainter painter_;
    std::unique_ptr<PainterGraphics> graphics_;
    bool ok_ = true;
};
