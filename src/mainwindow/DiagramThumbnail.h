#pragma once
#include <QWidget>

#include <functional>

// The keyboard's way to a thumbnail of the main window's canvas: a transparent
// place over it in the Tab order, framed while it has the focus. Return, Enter or
// Space chooses it, as a click on the thumbnail does; the mouse reaches the canvas
// through it.
class DiagramThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit DiagramThumbnail(QWidget* canvas);

    std::function<void()> Chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
