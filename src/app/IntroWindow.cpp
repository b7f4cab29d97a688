#include "IntroWindow.h"
#include "App.h"

#include "platform/ExceptionBarrier.h"
#include "platform/MenuCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

// A resource compiled into a static library is linked only when something names
// it; the call must stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(harnveld_app);
}

namespace {

QLabel* makeText(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                 int textSize, bool bold, Qt::Alignment align, bool multiLine, bool visible)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, height);
    QFont font = QApplication::font();
    // Size 0 is the system font's standard size.
    font.setPixelSize(textSize > 0 ? textSize : 12);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    label->setWordWrap(multiLine);
    label->setTextFormat(Qt::PlainText);
    label->setVisible(visible);
    return label;
}

} // namespace

QImage Harnveldrot()
{
    static const QImage picture = [] {
        initResources();
        return QImage(QStringLiteral(":/app/Harnveldrot.png"));
    }();
    return picture;
}

IntroWindow::IntroWindow()
{
    Layout();
}

void IntroWindow::Layout()
{
    setObjectName(QStringLiteral("IntroWindow"));
    setWindowTitle(QStringLiteral("Harnveld"));
    // The backdrop fills the content area behind the texts, light where they stand;
    // a missing picture leaves the plain window background and its own text colour.
    const QImage backdrop = Harnveldrot();
    if (!backdrop.isNull())
        SetLightSurface(QBrush(backdrop));
    SetFixedContent(640, 440, false, false);
    // The application's bar, so its commands (and Close Window) work here too.
    App::InstallMenuBar(this);
}

void IntroWindow::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void IntroWindow::_CreateControls0()
{
    QWidget* c = Content();
    StaticText1 = makeText(c, "StaticText1", QStringLiteral("Press any key to continue..."), 200, 417, 240, 20, 11, false,
                           Qt::AlignHCenter, false, true);
    StaticText2 = makeText(c, "StaticText2", QStringLiteral("Harnveld"), 277, 339, 343, 78, 68, true, Qt::AlignLeft, false, true);
    StaticText3 = makeText(c, "StaticText3", QStringLiteral("Version"), 26, 369, 150, 19, 0, false, Qt::AlignLeft, false, true);
    OnControlOpen([this] { StaticText3_Open(); });
    StaticText4 = makeText(c, "StaticText4", QStringLiteral("\u00A9 The Harnveld developers"), 26, 389, 191, 20, 0, false,
                           Qt::AlignLeft, false, true);
    StaticText5 = makeText(c, "StaticText5",
                           QStringLiteral("Blade elements, tip loss\nand measured polars"), 26, 400, 180, 29, 11,
                           false, Qt::AlignLeft, true, false);
}

void IntroWindow::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
}

void IntroWindow::StaticText3_Open()
{
    StaticText3->setText(QStringLiteral("Version ") + App::CurrentLongVersion());
}

bool IntroWindow::Event_KeyDown(const QString& key)
{
    Q_UNUSED(key);
    close();
    return false;
}

bool IntroWindow::_FileCloseWindow_Action()
{
    close();
    return false;
}

void IntroWindow::keyPressEvent(QKeyEvent* event)
{
    // A modifier alone is no key yet: Shift or Ctrl on the way to a shortcut must
    // not dismiss the window.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
        WindowBase::keyPressEvent(event);
        return;
    default:
        break;
    }
    ExceptionBarrier::Run([&] { Event_KeyDown(event->text()); });
}

void IntroWindow::Event_Close()
{
    emit Closed();
}
