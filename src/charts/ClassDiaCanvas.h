#pragma once
#include "ClassDiagram.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Graphics;
class QMimeData;

// The canvas that carries a diagram. It owns its ClassDiagram in dia and turns mouse
// input into MouseClick, DoubleClick, RightClick and ValueDragged. Each event and
// Paint runs only when bound, inside the exception barrier.
//
// What it shows, bottom to top: the backdrop picture, what Paint draws, and what was
// drawn "on screen" (Clear, DrawOnScreen) since the last Refresh.
class ClassDiaCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ClassDiaCanvas(QWidget* parent = nullptr);
    ~ClassDiaCanvas() override;

    std::unique_ptr<ClassDiagram> dia;

    // Mouse state: the last reported position of the current press, the last release.
    int32_t MouseStartY = 0;
    int32_t lastClickTicks = 0;
    int32_t lastClickX = 0;
    int32_t lastClickY = 0;
    int32_t MouseStartX = 0;

    // --- Events for the window ---
    std::function<void(int32_t x, int32_t y)> DoubleClick;   // at the second release
    std::function<void(int32_t x, int32_t y)> MouseClick;    // at every plain press
    std::function<void(int32_t x, int32_t y)> RightClick;    // at a contextual press
    std::function<void(int32_t dx, int32_t dy)> ValueDragged; // previous minus new position
    std::function<void(Graphics& g)> Paint;
    std::function<void(const QString& path)> DropObject;

    // --- Clock ---
    // Tick counter in 1/60 s; unset: SystemTicks. Tests set their own.
    std::function<int32_t()> TickCount;
    static int32_t SystemTicks();
    // The platform's double-click interval in ticks.
    static int32_t DoubleClickTicks();

    // --- Picture ---
    void SetBackdrop(const QImage& picture);
    const QImage& Backdrop() const { return backdrop_; }
    // Repaints from backdrop and Paint; ends what was drawn on screen.
    void Refresh();
    // Erases the canvas on screen until the next Refresh.
    void Clear();
    // Draws on screen, above the picture, until the next Refresh.
    void DrawOnScreen(const std::function<void(Graphics& g)>& draw);
    // Accepts dropped files for which accepts holds; DropObject gets the first of them.
    void AcceptFileDrop(std::function<bool(const QString& path)> accepts);

    // --- Mouse, as the platform reports it (public for tests) ---
    // Returns true when drag steps and the release of this press are wanted.
    bool Event_MouseDown(int32_t x, int32_t y, bool contextual);
    void Event_MouseUp(int32_t x, int32_t y);
    void Event_MouseDrag(int32_t x, int32_t y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int32_t ticks() const;
    QString acceptedPath(const QMimeData* data) const;

    // Makes the layer of what is drawn on screen anew at the canvas's ratio, with
    // what was drawn on it since the last Refresh.
    void remakeScreen(qreal ratio);
    bool screenFits(qreal ratio) const;

    QImage backdrop_;
    QImage screen_; // what was drawn on screen since the last Refresh; null when nothing
    std::vector<std::function<void(Graphics& g)>> onScreen_; // the drawings screen_ holds
    std::function<bool(const QString&)> acceptsDrop_;
    bool pressed_ = false;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    bool released_ = false; // a release has been stored in lastClick...
};
