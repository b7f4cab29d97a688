#pragma once
#include <QImage>
#include <functional>

class Graphics;
class QWidget;

// What a window draws at each change and its canvas only copies at each paint.
// Printouts and exported pictures take it at one pixel a point, the same at every
// display scaling. Where the screen has more device pixels than points, the canvas
// shows a second copy drawn at the screen's ratio, as sharp as the widgets beside it.
class CanvasPicture {
public:
    // White pictures of the widget's size, at its ratio; null when it has no area.
    void Fit(const QWidget* widget, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    bool IsNull() const { return plain_.isNull(); }
    // Draws into the pictures, over what they hold; nothing while they are null.
    // What they hold is white and the last drawing: a picture drawn later (at
    // another ratio, or at one pixel a point when asked for) draws that again.
    void Draw(const std::function<void(Graphics& g)>& draw);
    // White again.
    void Clear();
    // At one pixel a point.
    const QImage& Plain() const;
    // What the canvas shows.
    const QImage& Shown() const { return fine_.isNull() ? plain_ : fine_; }
    // Copies the picture onto g at (0, 0); a g of another ratio than the picture
    // (the window moved to another screen) has it drawn again at that ratio first.
    void Show(Graphics& g);

private:
    void make(qreal ratio);
    // White, then draw.
    void anew(const std::function<void(Graphics& g)>& draw);
    void drawOn(QImage& picture) const;

    // Drawn when asked for where another is shown; plainBehind_ while it lacks the last drawing.
    mutable QImage plain_;
    mutable bool plainBehind_ = false;
    QImage fine_; // at a ratio other than 1; null at 1
    // The last drawing, which a picture made at another ratio draws on white again.
    std::function<void(Graphics& g)> drawn_;
};
