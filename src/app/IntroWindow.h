#pragma once
#include "platform/WindowBase.h"

#include <QImage>

class QLabel;

// The intro window of a plain launch and, with its lines moved, the About box: the
// backdrop, the program's name, the version, the rights holder and (About only)
// the credit. Any key or Close Window closes it. It has no Window-menu entry.
class IntroWindow : public WindowBase {
    Q_OBJECT
public:
    IntroWindow();

    // The five texts, in creation order; StaticText5 (the credit) starts hidden.
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;

    void StaticText3_Open();
    // Any key closes the window; the result is false.
    bool Event_KeyDown(const QString& key);
    bool _FileCloseWindow_Action();

signals:
    // The window has closed (by a key, Close Window or its close button).
    void Closed();

protected:
    void CreateControls() override;
    void Event_Close() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBackdrop();
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();

    // The backdrop for the screen's ratio is being drawn after this paint.
    bool sharpening_ = false;
};

// The intro backdrop at a device pixel ratio: at 1 loaded once from the program's
// resources, above 1 drawn once for each ratio asked.
QImage Harnveldrot(qreal ratio = 1);
// Whether Harnveldrot(ratio) is at hand without drawing.
bool HarnveldrotReady(qreal ratio);
