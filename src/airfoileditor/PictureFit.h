#pragma once
#include <QImage>
#include <QRect>

// How a dropped picture fills the airfoil's picture: the source's full width always
// spans the target; a source taller in proportion is cut to its middle rows, a wider
// one is drawn as a band across the middle of a blank target.
struct PictureFit {
    bool crop = false;
    QRect source; // the part of the source drawn
    QRect target; // where it goes in the target

    // For a source of ws x hs pixels and a target of wt x ht; both sizes at least 1.
    static PictureFit For(int ws, int hs, int wt, int ht);
    // Draws source into target (in place) as For places it.
    static void Draw(QImage& target, const QImage& source);
};
