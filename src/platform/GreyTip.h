#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// A control greyed for a reason says why in its tool tip: the reason is asked for
// whenever the control turns on or off, and again just before the tip shows, so
// the tip never tells a reason that no longer holds. An enabled control, or one
// grey for no reason (an empty text), has no tip.
class GreyTip : public QObject {
    Q_OBJECT
public:
    // The tip lives as long as control, which keeps no other tip of its own.
    static void Install(QWidget* control, std::function<QString()> reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GreyTip(QWidget* control, std::function<QString()> reason);
    void update();

    QWidget* control_;
    std::function<QString()> reason_;
};
