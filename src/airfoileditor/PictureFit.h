#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// How a dropped picture fills the airfoil's picture: the source's full width always
// spans the target; a source taller in proportion is cut to its middle rows, a wider
// one is drawn as a band across the middle of a blank target.
struct PictureFit {
    bool crop = false;
    QRect source; // the part of the source drawn
    QRect target; // where it goes in the target

    // For a source of ws x hs pixels and a target of wt x ht; both sizes at least 1.
    static PictureFit For(int ws, int hs, int wt, int ht);
    // Replaces target's content (in place, same size) by source alone, on white, as
    // For places it.
    static void Draw(QImage& target, const QImage& source);

    // A picture file's bytes, read for a target targetWidth pixels wide: a picture
    // much wider than that is read already scaled down, so that it takes no more
    // memory than it needs here.
    struct Read {
        QImage image; // null when the bytes could not be read as a picture
        QSize size;   // the picture's own size as it stands, where the file tells it
        bool tooLarge = false; // refused for the memory it would take at that size
    };
    static Read From(const QByteArray& bytes, int targetWidth);
};
