#pragma once
#include <QWidget>
#include <functional>

class QToolButton;

// A pair of small arrow buttons, one above the other, that step a value up or down;
// the editors' shared control.
class LittleArrows : public QWidget {
    Q_OBJECT
public:
    explicit LittleArrows(QWidget* parent = nullptr);

    std::function<void()> Up;
    std::function<void()> Down;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};
