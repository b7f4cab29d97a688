#pragma once
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

// Base of every window. A window is built in two phases after construction:
// CreateControls makes the controls, then each control's opening code runs in
// creation order, then the window's own Event_Open. Windows are built hidden and
// deleted when closed; other windows refer to them through QPointer only.
class WindowBase : public QMainWindow {
    Q_OBJECT
public:
    template <class W, class... Args>
    static W* Create(Args&&... args)
    {
        W* w = new W(std::forward<Args>(args)...);
        w->Build();
        return w;
    }

    bool IsBuilt() const { return built_; }
    // The widget that holds the controls; positions are pixels of it.
    QWidget* Content() const { return content_; }

    // Set while the application quits, so windows can tell a quit from a close.
    static bool AppQuitting();
    static void SetAppQuitting(bool quitting);

    // Closes the windows as one: first every question they ask before closing,
    // then what the answers ask to be done first (a save), then the closes. When
    // a question is cancelled or a save fails, none of them closes and every
    // answer is forgotten. True when all closed.
    static bool CloseTogether(const std::vector<QPointer<WindowBase>>& windows);

    // Where a window's frame goes so that it lies inside the available area; a
    // frame larger than the area keeps its top and left edges (title bar) inside.
    static QPoint PlaceInside(const QRect& frame, const QRect& available);

    // Shows the window, in front of the others, as the one that takes the keys.
    static void BringToFront(QWidget* window);

protected:
    explicit WindowBase(QWidget* parent = nullptr);

    // A window of fixed content size with a close box, optionally minimisable and
    // with a white content area (the diagram and editor windows).
    void SetFixedContent(int width, int height, bool minimizable, bool white);

    // Paints the content area with a light surface of the program's own (white, or
    // a light picture), whatever the desktop's palette: the labels, check boxes,
    // radio buttons and group titles on it, made before the window's opening code
    // runs, are dark. Fields, lists, buttons and scroll bars keep the desktop's
    // colours, their glyphs included.
    void SetLightSurface(const QBrush& surface);

    // Moves the window, frame included, inside the available area of the screen
    // that opener is on. Until the window is first shown it has no frame yet, and
    // the opener's frame stands for it.
    void KeepOnScreen(const QWidget* opener);

    // The title of a window on a file, marked while the file can only be read.
    void SetFileTitle(const QString& title, bool readOnly);

    virtual void CreateControls() = 0;
    // Queues a control's opening code; it runs after every control exists.
    void OnControlOpen(std::function<void()> open);
    virtual void Event_Open() {}
    // Return true to keep the window open.
    virtual bool Event_CancelClose(bool appQuitting)
    {
        Q_UNUSED(appQuitting);
        return false;
    }
    virtual void Event_Close() {}
    // The steps of CloseTogether. Ask: false cancels the close of all; an answer
    // is kept for the Event_CancelClose that follows. Prepare: carries out a kept
    // answer that must come before anything closes; false when it failed.
    // CalledOff: the close was called off, a kept answer is forgotten.
    virtual bool Event_AskBeforeClose() { return true; }
    virtual bool Event_PrepareClose() { return true; }
    virtual void Event_CloseCalledOff() {}

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void darkenSurfaceTexts();
    void leaveMenuBar();

    QWidget* content_ = nullptr;
    std::vector<std::function<void()>> controlOpens_;
    bool built_ = false;
    bool closed_ = false;
    bool lightSurface_ = false;
    // What had the keys before the menu bar took them.
    QPointer<QWidget> beforeMenuBar_;
};
