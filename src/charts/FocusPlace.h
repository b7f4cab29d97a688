#pragma once
#include <QWidget>

#include <functional>

// The keyboard's way to a part of a canvas that the mouse clicks or double-clicks
// (a thumbnail, a blade outline, a picture): a transparent place over it in the
// Tab order, framed while it has the focus. Return, Enter or Space chooses it, once
// however long the key is held; the mouse, drops and tips reach the canvas through it.
class FocusPlace : public QWidget {
    Q_OBJECT
public:
    explicit FocusPlace(QWidget* canvas);

    std::function<void()> Chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
