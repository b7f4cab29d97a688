#pragma once
#include <QWidget>
#include <functional>

class QToolButton;

// A pair of small arrow buttons, one above the other, that step a value up or down;
// the editors' shared control. It takes the focus by Tab, and then the Up and Down
// keys (and Page Up, Page Down) step as the arrows do.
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeButtons();

    QToolButton* up_;
    QToolButton* down_;
};
